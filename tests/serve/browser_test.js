// The `modhost serve` page in headless Chromium: a user raises node 3 of
// the displayed envelope with the mouse, makes node 3 the sustain node in
// the pop-up menu and saves. The saved envelope holds the new level and
// sustain node, and a render of the saved patch differs from the original
// exactly where that envelope says.
//
//   node browser_test.js MODHOST WORK_DIR [SCREENSHOT.png]
//
// Exits 77 (skipped) when Chromium or tests/serve/node_modules is missing.
'use strict';

const fs = require('fs');
const path = require('path');
const {spawn, execFileSync} = require('child_process');

const CHROMIUM = '/usr/bin/chromium';
const [modhost, workDir, screenshot] = process.argv.slice(2);

function skip(reason) {
  console.log(`skipped: ${reason}`);
  process.exit(77);
}

if (!modhost || !workDir) {
  console.error('usage: node browser_test.js MODHOST WORK_DIR [SCREENSHOT.png]');
  process.exit(2);
}
if (!fs.existsSync(CHROMIUM)) skip(`${CHROMIUM} is missing (Debian package chromium)`);
let chromium;
try {
  ({chromium} = require('playwright-core'));
} catch (e) {
  skip('tests/serve/node_modules has no playwright-core (scripts/setup runs npm ci there)');
}

// The default envelope (eight linear stages of 1.25 ms at 48 kHz: 60
// samples each, levels 10, sustain 7) held by a high gate; the output is
// the level over ten.
const STAGE = 60;
const SAMPLES = 600;
const PANEL = {
  width: 400,
  height: 200
};

function fail(message) {
  throw new Error(message);
}

function writePatch(file) {
  const patch = {
    sample_rate: 48000,
    block_size: 64,
    modules: [{
      name: 'env',
      library: 'envelope_editor',
      pins: {Active: 'ON', 'Gate/Trigger': 10, 'Time Mode': 'Time(ms)'},
    }],
    render: {samples: SAMPLES, outputs: [['env', 'Env.Out']], format: 'float32'},
  };
  fs.writeFileSync(file, JSON.stringify(patch, null, 2));
}

function startServer(patch) {
  const server =
      spawn(modhost, ['serve', patch, '--port', '0'], {stdio: ['ignore', 'pipe', 'pipe']});
  let output = '';
  return new Promise((resolve, reject) => {
    const timer =
        setTimeout(() => reject(new Error(`no address from modhost serve: ${output}`)), 20000);
    const read = (chunk) => {
      output += chunk;
      const match = output.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (match) {
        clearTimeout(timer);
        resolve({server, url: match[0]});
      }
    };
    server.stdout.on('data', read);
    server.stderr.on('data', read);
    server.on('exit', (code) => reject(new Error(`modhost serve ended (${code}): ${output}`)));
    server.on('error', (e) => reject(new Error(`cannot run ${modhost}: ${e.message}`)));
  });
}

// Level of node 3 and the sustain node of envelope 1, as a fresh host reads them.
function savedEnvelope(patch) {
  const text = execFileSync(modhost, ['gui', patch], {encoding: 'utf8'});
  const first = text.slice(text.indexOf('envelope 1:'));
  const sustain = first.match(/sustain (\S+?),/);
  const level = first.match(/stage 3: level ([-0-9.e]+)/);
  if (!sustain || !level) fail(`cannot read envelope 1 from:\n${text}`);
  return {sustain: sustain[1], level: Number(level[1]) / 10};
}

function render(patch, wav) {
  execFileSync(modhost, ['render', patch, '-o', wav], {encoding: 'utf8'});
  const bytes = fs.readFileSync(wav);
  const data = bytes.indexOf('data');
  const size = bytes.readUInt32LE(data + 4);
  const samples = [];
  for (let k = 0; k < size / 4; ++k) samples.push(bytes.readFloatLE(data + 8 + 4 * k));
  return samples;
}

async function editInBrowser(url, shotFiles) {
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await chromium.launch({executablePath: CHROMIUM, headless: true, args});
  try {
    const page = await browser.newPage({viewport: {width: 1100, height: 760}});
    page.setDefaultTimeout(15000);
    await page.goto(url);
    await page.waitForSelector('body[data-ready=\'1\']');
    const pinWrite = () => page.waitForResponse(
        (r) => r.url().endsWith('/api/pins') && r.request().method() === 'POST');
    // Room above the curve: levels 0 to 20 on a fixed scale put node 3
    // (level 10) half-way up.
    const maximum = page.locator('[name=\'Maximum Level\']');
    let written = pinWrite();
    await maximum.fill('20');
    await maximum.press('Tab');
    await written;
    written = pinWrite();
    await page.locator('[name=\'Display Mode\']').selectOption({label: 'Solid/FixY'});
    await written;
    await page.waitForFunction(
        () => !mouseBusy && panels.get('env') && !panels.get('env').painting);

    const box = await page.locator('img[data-module=\'env\']').boundingBox();
    const at = (x, y) => [box.x + 1 + x, box.y + 1 + y];  // inside the image's 1-pixel border
    // Node 3 sits at 3/8 of the width, half-way down; dragged up 40 pixels.
    await page.mouse.move(...at(150, 100));
    await page.mouse.down();
    for (let y = 95; y >= 60; y -= 5) await page.mouse.move(...at(150, y));
    await page.mouse.up();
    await page.waitForFunction(() => !mouseBusy && mouseQueue.length === 0);

    // The pop-up menu of stage 2 (left click mode POP-UP, a new module's).
    await page.mouse.click(...at(75, 170));
    const menu = page.locator('.view > ul.menu');
    await menu.waitFor();
    const sustainItem = menu.locator(':scope > li', {hasText: 'Sustain Stage'});
    await sustainItem.click();
    const three = sustainItem.locator(':scope > ul.menu > li').filter({hasText: /^3$/});
    await three.waitFor();
    for (const file of shotFiles) await page.screenshot({path: file});
    await three.click();
    await menu.waitFor({state: 'detached'});
    await page.waitForFunction(
        () => document.querySelector('[name=\'Sustain Stage\']').value === '3');

    await page.getByRole('button', {name: 'Save'}).click();
    await page.waitForFunction(
        () => document.getElementById('status').textContent.startsWith('saved'));
    await page.getByRole('button', {name: /Render/}).click();
    await page.waitForFunction(() => document.getElementById('audio').src.startsWith('blob:'));
  } finally {
    await browser.close();
  }
}

function near(a, b, tolerance) {
  return Math.abs(a - b) <= tolerance;
}

async function main() {
  fs.rmSync(workDir, {recursive: true, force: true});
  fs.mkdirSync(workDir, {recursive: true});
  const patch = path.join(workDir, 'patch.json');
  const original = path.join(workDir, 'original.json');
  writePatch(patch);
  writePatch(original);

  const {server, url} = await startServer(patch);
  const shots = [path.join(workDir, 'serve.png')];
  if (screenshot) shots.push(screenshot);
  try {
    await editInBrowser(url, shots);
  } finally {
    server.kill();
  }

  const saved = savedEnvelope(patch);
  if (saved.sustain !== '3') fail(`the saved sustain node is ${saved.sustain}, not 3`);
  if (!(saved.level > 1.2 && saved.level <= 2.0))
    fail(`node 3 was not raised: level ${saved.level}`);

  const before = render(original, path.join(workDir, 'before.wav'));
  const after = render(patch, path.join(workDir, 'after.wav'));
  if (before.length !== SAMPLES || after.length !== SAMPLES)
    fail('the renders are not 600 samples');
  // Stages 1 and 2 as before; stage 3 ramps from 1 to the new level, where
  // the envelope now sustains; the original stays at 1 throughout.
  for (let k = 0; k < SAMPLES; ++k) {
    const j = k - 2 * STAGE;
    const expected = j <= 0 ? before[k] :
        j <= STAGE          ? 1 + (saved.level - 1) * j / STAGE :
                              saved.level;
    if (j > 0 && !near(before[k], 1, 1e-6))
      fail(`the original at sample ${k} is ${before[k]}, not 1`);
    if (j <= 0 ? after[k] !== before[k] : !near(after[k], expected, 1e-4)) {
      fail(`sample ${k}: ${after[k]}, expected ${expected} (original ${before[k]})`);
    }
  }
  console.log(`ok: node 3 raised to ${
      (saved.level *
       10).toFixed(4)}, sustain 3; render differs from sample ${2 * STAGE + 1} on as predicted`);
}

main().catch((e) => {
  console.error(`FAILED: ${e.message}`);
  process.exit(1);
});
