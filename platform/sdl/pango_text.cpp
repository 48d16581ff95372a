// One line of text rendered with Pango and Cairo, the way the game's
// lettering expects it: bold, smoothed, on an opaque background, with the
// font's whole cell (ascent plus descent) as tall as the asked point size.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstring>
#include <string>

#include "math/nearest_rounding.h"
#include "platform/gl_backend.h"

namespace {

// The faces the game names, as fontconfig families that exist here.
std::string familyFor(const char* fontName) {
  if (std::strcmp(fontName, "Lucida Console") == 0) return "Lucida Console,DejaVu Sans Mono,monospace";
  if (std::strcmp(fontName, "Times New Roman") == 0) return "Times New Roman,Liberation Serif,serif";
  return fontName;
}

// True when `text` holds a multi-byte UTF-8 sequence and nothing that is not UTF-8.
bool multiByteUtf8(const char* text) {
  bool multi = false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x80) continue;
    const int length = *p >= 0xF0 && *p < 0xF5 ? 4 : *p >= 0xE0 && *p < 0xF0 ? 3 : *p >= 0xC2 && *p < 0xE0 ? 2 : 0;
    if (length == 0) return false;
    for (int i = 1; i < length; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += length - 1;
    multi = true;
  }
  return multi;
}

// Latin-1 bytes to UTF-8 (text that is UTF-8 already stays as it is);
// control characters are dropped (they have no glyph).
std::string utf8FromLatin1(const char* text) {
  if (multiByteUtf8(text)) return text;
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    unsigned c = *p;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

void setSource(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

// A bold description of `family` whose cell height is `pixels`.
PangoFontDescription* cellSizedFont(PangoLayout* layout, const std::string& family, double pixels) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, family.c_str());
  pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_font_description_set_absolute_size(font, pixels * PANGO_SCALE);
  PangoFontMetrics* metrics = pango_context_get_metrics(pango_layout_get_context(layout), font, nullptr);
  int cell = pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
  pango_font_metrics_unref(metrics);
  // The cell (in Pango units) came out at `cell` for a size of `pixels`: scale to make it `pixels`.
  if (cell > 0)
    pango_font_description_set_absolute_size(
        font, pixels * PANGO_SCALE * pixels * PANGO_SCALE / cell);
  return font;
}

}  // namespace

bool platformRenderTextLine(uint8_t* pixels, int boxWidth, int boxHeight, const char* text,
                            int pointSize, uint32_t textColour, uint32_t backColour,
                            const char* fontName) {
  const int cellPixels = (pointSize * 96 + 36) / 72;  // points at 96 dpi, rounded
  return platformRenderTextLineScaled(pixels, boxWidth, boxHeight, text, cellPixels, 1.0, textColour,
                                      backColour, fontName);
}

bool platformRenderTextLineScaled(uint8_t* pixels, int boxWidth, int boxHeight, const char* text,
                                  double cellPixels, double widthScale, uint32_t textColour,
                                  uint32_t backColour, const char* fontName) {
  const NearestRounding nearest;
  if (!pixels || !text || !fontName || boxWidth <= 0 || boxHeight <= 0) return false;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, boxWidth, boxHeight);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* cr = cairo_create(surface);
  setSource(cr, backColour);
  cairo_paint(cr);

  // The layout takes the stretch from the context's transformation, so the
  // glyphs are hinted and smoothed at the size they are drawn.
  if (widthScale > 0 && widthScale != 1.0) cairo_scale(cr, widthScale, 1.0);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  pango_layout_context_changed(layout);

  PangoFontDescription* font = cellSizedFont(layout, familyFor(fontName), cellPixels);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  std::string utf8 = utf8FromLatin1(text);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  setSource(cr, textColour);
  cairo_move_to(cr, 0, 0);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);

  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int row = 0; row < boxHeight; ++row)
    std::memcpy(pixels + static_cast<size_t>(row) * static_cast<size_t>(boxWidth) * 4,
                data + static_cast<size_t>(row) * static_cast<size_t>(stride),
                static_cast<size_t>(boxWidth) * 4);
  cairo_surface_destroy(surface);
  return true;
}
