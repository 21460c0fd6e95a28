// The page of `modhost serve`: each GUI module's panel as its GUI object
// paints it, the mouse forwarded to it as a host window does, its pop-up
// menus shown here and answered, and its GUI pins as a form.
'use strict';

const $ = (id) => document.getElementById(id);
const panels = new Map();  // module -> {img, form, view, painting, again}
let openMenu = null;       // {module, element}

function status(text) {
  $('status').textContent = text || '';
}

async function api(method, path, body) {
  const init = {method, headers: {}};
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const res = await fetch(path, init);
  const type = res.headers.get('Content-Type') || '';
  const data = type.startsWith('application/json') ? await res.json() : await res.blob();
  if (!res.ok) {
    const message = data && data.error ? data.error : res.status + ' ' + res.statusText;
    const error = new Error(message);
    error.data = data;
    throw error;
  }
  return data;
}

function panelSize() {
  const clamp = (v) => Math.max(16, Math.min(2048, Math.round(Number(v) || 0)));
  return {width: clamp($('width').value), height: clamp($('height').value)};
}

// One paint in flight a panel; a request meanwhile paints once more after it.
async function paint(module) {
  const p = panels.get(module);
  if (p.painting) {
    p.again = true;
    return;
  }
  p.painting = true;
  try {
    do {
      p.again = false;
      const {width, height} = panelSize();
      const q = new URLSearchParams({module, width, height, t: Date.now()});
      const blob = await api('GET', '/api/panel?' + q);
      const url = URL.createObjectURL(blob);
      await new Promise((resolve) => {
        p.img.onload = p.img.onerror = resolve;
        const old = p.img.src;
        p.img.src = url;
        if (old.startsWith('blob:')) URL.revokeObjectURL(old);
      });
    } while (p.again);
  } catch (e) {
    status(e.message);
  } finally {
    p.painting = false;
  }
}

// ---- mouse: events in order, consecutive moves merged, one in flight ----
const mouseQueue = [];
let mouseBusy = false;

function queueMouse(event) {
  const last = mouseQueue[mouseQueue.length - 1];
  if (event.kind === 'move' && last && last.kind === 'move' && last.module === event.module) {
    mouseQueue[mouseQueue.length - 1] = event;
  } else {
    mouseQueue.push(event);
  }
  pumpMouse();
}

async function pumpMouse() {
  if (mouseBusy) return;
  mouseBusy = true;
  while (mouseQueue.length > 0) {
    const event = mouseQueue.shift();
    try {
      const reply = await api('POST', '/api/mouse', event);
      if (reply.menu) {
        showMenu(event.module, reply.menu);
        paint(event.module);
        // The panel's call waits in its menu: the rest waits for the choice.
        mouseQueue.length = 0;
        break;
      }
      if (reply.repaint) paint(event.module);
      if (event.kind !== 'move') refreshPins(event.module);
    } catch (e) {
      status(e.message);
      if (e.data && e.data.menu) showMenu(event.module, e.data.menu);
    }
  }
  mouseBusy = false;
}

function mouseEvent(module, kind, e, img) {
  const scaleX = img.naturalWidth / img.clientWidth || 1;
  const scaleY = img.naturalHeight / img.clientHeight || 1;
  return {
    module,
    kind,
    x: Math.round(e.offsetX * scaleX),
    y: Math.round(e.offsetY * scaleY),
    shift: e.shiftKey,
    ctrl: e.ctrlKey,
    button: (e.buttons & 1) !== 0,
  };
}

function attachMouse(module, img) {
  img.addEventListener('pointerdown', (e) => {
    if (e.button !== 0 || openMenu) return;
    e.preventDefault();
    img.setPointerCapture(e.pointerId);
    queueMouse(mouseEvent(module, 'down', e, img));
  });
  img.addEventListener('pointermove', (e) => {
    if (openMenu) return;
    queueMouse(mouseEvent(module, 'move', e, img));
  });
  img.addEventListener('pointerup', (e) => {
    if (e.button !== 0 || openMenu) return;
    queueMouse(mouseEvent(module, 'up', e, img));
  });
  img.addEventListener('dragstart', (e) => e.preventDefault());
  img.addEventListener('contextmenu', (e) => e.preventDefault());
}

// ---- pop-up menus: the items the panel's menu calls made ----
function menuTree(items) {
  const root = {children: []};
  const byPath = new Map([['', root]]);
  for (const item of items) {
    const cut = item.path.lastIndexOf('>');
    const parent = byPath.get(cut < 0 ? '' : item.path.slice(0, cut)) || root;
    const node =
        {label: item.path.slice(cut + 1), id: item.id, checked: item.checked, children: []};
    parent.children.push(node);
    byPath.set(item.path, node);
  }
  return root.children;
}

function buildMenu(nodes) {
  const ul = document.createElement('ul');
  ul.className = 'menu';
  ul.setAttribute('role', 'menu');
  for (const node of nodes) {
    const li = document.createElement('li');
    if (node.label === '-' && node.id === 0 && node.children.length === 0) {
      li.className = 'sep';
      li.setAttribute('role', 'separator');
      ul.appendChild(li);
      continue;
    }
    li.setAttribute('role', 'menuitem');
    const text = document.createElement('span');
    text.textContent = node.label;
    li.appendChild(text);
    if (node.checked) li.classList.add('checked');
    if (node.children.length > 0) {
      li.classList.add('sub');
      li.appendChild(buildMenu(node.children));
      li.addEventListener('click', (e) => {
        if (e.target.closest('li') !== li) return;
        e.stopPropagation();
        for (const other of ul.children)
          if (other !== li) other.classList.remove('open');
        li.classList.add('open');
      });
      li.addEventListener('mouseenter', () => {
        for (const other of ul.children)
          if (other !== li) other.classList.remove('open');
        li.classList.add('open');
      });
    } else {
      li.dataset.id = node.id;
      li.addEventListener('click', (e) => {
        e.stopPropagation();
        chooseMenu(node.id);
      });
    }
    ul.appendChild(li);
  }
  return ul;
}

function showMenu(module, menu) {
  closeMenuElement();
  const p = panels.get(module);
  if (!p) return;
  const element = buildMenu(menuTree(menu.items));
  element.style.left = menu.x + 'px';
  element.style.top = menu.y + 'px';
  p.view.appendChild(element);
  openMenu = {module, element};
}

function closeMenuElement() {
  if (openMenu) openMenu.element.remove();
  openMenu = null;
}

async function chooseMenu(id) {
  if (!openMenu) return;
  const module = openMenu.module;
  closeMenuElement();
  try {
    const reply = await api('POST', '/api/menu', {id});
    if (reply.menu) showMenu(module, reply.menu);
  } catch (e) {
    status(e.message);
  }
  paint(module);
  refreshPins(module);
}

document.addEventListener('click', (e) => {
  if (openMenu && !openMenu.element.contains(e.target)) chooseMenu(0);
});
document.addEventListener('keydown', (e) => {
  if (openMenu && e.key === 'Escape') chooseMenu(0);
});
// A page that goes away dismisses its menu, so the panel's call returns.
window.addEventListener('pagehide', () => {
  if (openMenu) navigator.sendBeacon('/api/menu', JSON.stringify({id: 0}));
});

// ---- GUI pins ----
function pinField(module, pin) {
  let field;
  if (pin.type === 'enum' && pin.choices) {
    field = document.createElement('select');
    for (const choice of pin.choices) {
      const option = document.createElement('option');
      option.value = choice.value;
      option.textContent = choice.text;
      field.appendChild(option);
    }
    if (!pin.choices.some((c) => c.value === pin.value)) {
      const option = document.createElement('option');
      option.value = pin.value;
      option.textContent = pin.value + ' (not in the list)';
      field.appendChild(option);
    }
  } else {
    field = document.createElement('input');
    field.type = 'number';
    field.step = pin.type === 'float' ? 'any' : '1';
  }
  field.name = pin.name;
  field.dataset.index = pin.index;
  field.value = pin.value;
  if (pin.output) field.disabled = true;
  field.addEventListener('change', async () => {
    try {
      const reply = await api('POST', '/api/pins', {
        module,
        index: pin.index,
        value: Number(field.value),
      });
      field.value = reply.pin.value;
      status(`${pin.name} = ${reply.pin.value}`);
    } catch (e) {
      status(e.message);
    }
    refreshPins(module);
    paint(module);
  });
  return field;
}

async function refreshPins(module) {
  const p = panels.get(module);
  try {
    const reply = await api('GET', '/api/pins?' + new URLSearchParams({module}));
    if (!p.form.hasChildNodes()) {
      for (const pin of reply.pins) {
        if (pin.type === 'text') continue;
        const field = pinField(module, pin);
        field.id = `${module}-pin-${pin.index}`;
        const label = document.createElement('label');
        label.htmlFor = field.id;
        label.textContent = pin.name;
        if (pin.output) label.className = 'out';
        p.form.append(label, field);
      }
      return;
    }
    for (const pin of reply.pins) {
      const field = p.form.querySelector(`[data-index="${pin.index}"]`);
      if (field && document.activeElement !== field) field.value = pin.value;
    }
  } catch (e) {
    status(e.message);
  }
}

async function start() {
  try {
    const state = await api('GET', '/api/state');
    $('patch').textContent = state.patch;
    for (const panel of state.panels) {
      const section = document.createElement('section');
      section.className = 'panel';
      const left = document.createElement('div');
      const title = document.createElement('h2');
      title.textContent = `${panel.module} (${panel.identity})`;
      const view = document.createElement('div');
      view.className = 'view';
      const img = document.createElement('img');
      img.alt = `panel of ${panel.module}`;
      img.dataset.module = panel.module;
      view.appendChild(img);
      left.append(title, view);
      const form = document.createElement('form');
      form.className = 'pins';
      form.addEventListener('submit', (e) => e.preventDefault());
      section.append(left, form);
      $('panels').appendChild(section);
      panels.set(panel.module, {img, form, view, painting: false, again: false});
      attachMouse(panel.module, img);
      await paint(panel.module);
      await refreshPins(panel.module);
    }
    if (state.panels.length === 0) status('the patch has no module with a panel');
    if (state.menu && state.panels.length > 0) showMenu(state.panels[0].module, state.menu);
    document.body.dataset.ready = '1';
  } catch (e) {
    status(e.message);
  }
}

for (const id of ['width', 'height']) {
  $(id).addEventListener('change', () => {
    for (const m of panels.keys()) paint(m);
  });
}

$('render').addEventListener('click', async () => {
  status('rendering ...');
  try {
    const wav = await api('POST', '/api/render');
    const audio = $('audio');
    if (audio.src.startsWith('blob:')) URL.revokeObjectURL(audio.src);
    audio.src = URL.createObjectURL(wav);
    status(`rendered ${wav.size} bytes of WAV`);
    audio.play().catch(() => {});
  } catch (e) {
    status(e.message);
  }
});

$('save').addEventListener('click', async () => {
  try {
    const reply = await api('POST', '/api/save', {});
    status('saved ' + reply.saved);
  } catch (e) {
    status(e.message);
  }
});

start();
