/* A drawing surface owned by the host, for builds without the Windows
 * drawing services. On Linux the host passes the address of a GfxCanvas as
 * the device context of a paint (and as the native window that owns a
 * pop-up menu); the editor's drawing layer forwards every drawing and menu
 * operation to the matching entry, with the same arguments and results as
 * the Windows call of the same name. A host records the calls or rasterises
 * them.
 *
 * C-compatible and fixed-width: every handle is a 32-bit value chosen by the
 * canvas (0 means failure), every GDI+ entry returns a GDI+ status (0 = Ok),
 * colours are 32-bit COLORREF (GDI) or ARGB (GDI+) values, wide texts are
 * UTF-16. An entry left null, or lying beyond the table's `size`, is a call
 * that fails without drawing. GDI+ start-up and shutdown happen outside any
 * paint; the drawing layer answers them itself and never asks a canvas.
 */
#ifndef ENVELOPE_EDITOR_GFX_CANVAS_H
#define ENVELOPE_EDITOR_GFX_CANVAS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GFX_CANVAS_MAGIC 0x53564E43u /* "CNVS" */

typedef struct GfxPoint {
  int32_t x;
  int32_t y;
} GfxPoint;

/* Left, top, right, bottom; right and bottom are excluded. */
typedef struct GfxRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
} GfxRect;

typedef struct GfxRectF {
  float x;
  float y;
  float width;
  float height;
} GfxRectF;

/* GDI+ status values the editor tells apart. */
#define GFX_OK 0
#define GFX_GENERIC_ERROR 1
#define GFX_INVALID_PARAMETER 2
#define GFX_NOT_IMPLEMENTED 6

/* GDI+ enumerations, with the platform's values. */
#define GFX_SMOOTHING_DEFAULT 0
#define GFX_SMOOTHING_ANTI_ALIAS 4
#define GFX_PIXEL_OFFSET_DEFAULT 0
#define GFX_PIXEL_OFFSET_HIGH_QUALITY 2
#define GFX_INTERPOLATION_DEFAULT 0
#define GFX_INTERPOLATION_HIGH_QUALITY_BICUBIC 7
#define GFX_WRAP_TILE 0
#define GFX_WRAP_TILE_FLIP_X 1
#define GFX_FILL_ALTERNATE 0
#define GFX_UNIT_WORLD 0
#define GFX_UNIT_PIXEL 2
#define GFX_FONT_REGULAR 0
#define GFX_ALIGN_NEAR 0
#define GFX_ALIGN_CENTER 1
#define GFX_LANG_NEUTRAL 0

/* GDI and window manager values. */
#define GFX_PS_SOLID 0
#define GFX_BK_TRANSPARENT 1
#define GFX_TA_LEFT 0
#define GFX_TA_TOP 0
#define GFX_TA_CENTER 6
#define GFX_MF_STRING 0x0000u
#define GFX_MF_CHECKED 0x0008u
#define GFX_MF_POPUP 0x0010u
#define GFX_MF_MENUBARBREAK 0x0020u
#define GFX_MF_SEPARATOR 0x0800u
#define GFX_TPM_NONOTIFY 0x0080u
#define GFX_TPM_RETURNCMD 0x0100u

typedef struct GfxCanvas GfxCanvas;

struct GfxCanvas {
  uint32_t magic; /* GFX_CANVAS_MAGIC */
  uint32_t size;  /* sizeof(GfxCanvas) as the host compiled it */
  void* user;     /* the host's own context */

  /* GDI+: a graphics object on this canvas, its modes, and the objects it
   * draws with. */
  int32_t (*gdip_create_graphics)(GfxCanvas* self, uint32_t* graphics);
  int32_t (*gdip_delete_graphics)(GfxCanvas* self, uint32_t graphics);
  int32_t (*gdip_set_smoothing_mode)(GfxCanvas* self, uint32_t graphics, int32_t mode);
  int32_t (*gdip_set_pixel_offset_mode)(GfxCanvas* self, uint32_t graphics, int32_t mode);
  int32_t (*gdip_set_interpolation_mode)(GfxCanvas* self, uint32_t graphics, int32_t mode);
  int32_t (*gdip_create_solid_fill)(GfxCanvas* self, uint32_t argb, uint32_t* brush);
  int32_t (*gdip_create_line_brush)(GfxCanvas* self, const GfxPoint* from, const GfxPoint* to,
                                    uint32_t from_argb, uint32_t to_argb, int32_t wrap_mode,
                                    uint32_t* brush);
  int32_t (*gdip_set_line_wrap_mode)(GfxCanvas* self, uint32_t brush, int32_t wrap_mode);
  int32_t (*gdip_delete_brush)(GfxCanvas* self, uint32_t brush);
  int32_t (*gdip_create_pen)(GfxCanvas* self, uint32_t argb, float width, int32_t unit,
                             uint32_t* pen);
  int32_t (*gdip_delete_pen)(GfxCanvas* self, uint32_t pen);
  int32_t (*gdip_fill_rectangle)(GfxCanvas* self, uint32_t graphics, uint32_t brush, int32_t x,
                                 int32_t y, int32_t width, int32_t height);
  int32_t (*gdip_fill_polygon)(GfxCanvas* self, uint32_t graphics, uint32_t brush,
                               const GfxPoint* points, int32_t count, int32_t fill_mode);
  int32_t (*gdip_draw_line)(GfxCanvas* self, uint32_t graphics, uint32_t pen, int32_t x1,
                            int32_t y1, int32_t x2, int32_t y2);
  int32_t (*gdip_draw_curve)(GfxCanvas* self, uint32_t graphics, uint32_t pen,
                             const GfxPoint* points, int32_t count, float tension);
  /* A family of the system font collection. */
  int32_t (*gdip_create_font_family)(GfxCanvas* self, const uint16_t* name, uint32_t* family);
  int32_t (*gdip_create_font)(GfxCanvas* self, uint32_t family, float size, int32_t style,
                              int32_t unit, uint32_t* font);
  int32_t (*gdip_delete_font)(GfxCanvas* self, uint32_t font);
  int32_t (*gdip_delete_font_family)(GfxCanvas* self, uint32_t family);
  int32_t (*gdip_create_string_format)(GfxCanvas* self, int32_t flags, int32_t language,
                                       uint32_t* format);
  int32_t (*gdip_set_string_format_align)(GfxCanvas* self, uint32_t format, int32_t align);
  int32_t (*gdip_delete_string_format)(GfxCanvas* self, uint32_t format);
  int32_t (*gdip_draw_string)(GfxCanvas* self, uint32_t graphics, const uint16_t* text,
                              int32_t length, uint32_t font, const GfxRectF* layout,
                              uint32_t format, uint32_t brush);

  /* GDI on this canvas as a device context. */
  uint32_t (*gdi_create_solid_brush)(GfxCanvas* self, uint32_t colour);
  uint32_t (*gdi_create_pen)(GfxCanvas* self, int32_t style, int32_t width, uint32_t colour);
  uint32_t (*gdi_select_object)(GfxCanvas* self, uint32_t object);
  int32_t (*gdi_delete_object)(GfxCanvas* self, uint32_t object);
  int32_t (*gdi_move_to)(GfxCanvas* self, int32_t x, int32_t y);
  int32_t (*gdi_line_to)(GfxCanvas* self, int32_t x, int32_t y);
  int32_t (*gdi_polygon)(GfxCanvas* self, const GfxPoint* points, int32_t count);
  int32_t (*gdi_polyline)(GfxCanvas* self, const GfxPoint* points, int32_t count);
  /* A font from an all-zero description with this height and face name. */
  uint32_t (*gdi_create_font)(GfxCanvas* self, int32_t height, const char* face);
  uint32_t (*gdi_set_text_color)(GfxCanvas* self, uint32_t colour);
  int32_t (*gdi_set_bk_mode)(GfxCanvas* self, int32_t mode);
  uint32_t (*gdi_set_text_align)(GfxCanvas* self, uint32_t align);
  int32_t (*gdi_text_out)(GfxCanvas* self, int32_t x, int32_t y, const char* text, int32_t length);
  int32_t (*user_fill_rect)(GfxCanvas* self, const GfxRect* rect, uint32_t brush);

  /* Pop-up menus; here the canvas stands for the owner window. `item` is
   * the command id, or the submenu's handle with GFX_MF_POPUP. Tracking
   * is where the host shows the menu and answers with the chosen id, or 0
   * when the menu is dismissed. Destroying a menu destroys the submenus
   * attached to it, as on Windows. A menu without an owner window reaches
   * no canvas and is not shown. */
  uint32_t (*menu_create_popup)(GfxCanvas* self);
  int32_t (*menu_append)(GfxCanvas* self, uint32_t menu, uint32_t flags, uint32_t item,
                         const char* text);
  int32_t (*menu_track)(GfxCanvas* self, uint32_t menu, uint32_t flags, int32_t x, int32_t y);
  int32_t (*menu_destroy)(GfxCanvas* self, uint32_t menu);
};

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ENVELOPE_EDITOR_GFX_CANVAS_H */
