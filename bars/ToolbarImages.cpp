// The toolbar's pictures: the image module the settings or the screen's dpi choose, its
// strips, the program's own strip as the last resort, and the bitmaps made from them for
// the toolbar control. The strips are decoded here from the modules' resources, so a
// picture looks the same whatever the control would make of the resource itself.
#include "platform/LateBound.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include <vector>

#include "shell/EditorInstance.h"
#include "config/CommandNames.h"
#include "bars/Toolbar.h"

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr int kDefaultWidth = 25, kDefaultHeight = 14;

HMODULE ProgramModule() { return GetModuleHandleW(nullptr); }

// Image modules are opened by their full path in the program's folder: by plain name the
// library search would look in the current folder, which is the document's.
HMODULE OpenImageModule(const wchar_t* name) {
  wchar_t path[MAX_PATH + 64];
  if (wcschr(name, L'\\') || wcschr(name, L'/') || (name[0] && name[1] == L':')) {
    wcsncpy(path, name, MAX_PATH);
    path[MAX_PATH] = 0;
  } else {
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (!n || n >= MAX_PATH) return nullptr;
    wchar_t* slash = wcsrchr(path, L'\\');
    if (!slash) return nullptr;
    wcsncpy(slash + 1, name, 63);
    slash[64] = 0;
  }
  return LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

HMODULE OpenImageModuleA(const char* name) {
  wchar_t wide[MAX_PATH];
  if (!MultiByteToWideChar(CP_ACP, 0, name, -1, wide, MAX_PATH)) return nullptr;
  return OpenImageModule(wide);
}

// A string resource of the module as plain text; empty when missing.
void ModuleString(HMODULE module, int id, char* out, int size) {
  out[0] = 0;
  wchar_t wide[128];
  int n = LoadStringW(module, static_cast<UINT>(id), wide, 128);
  if (n <= 0) return;
  WideCharToMultiByte(CP_ACP, 0, wide, n, out, size - 1, nullptr, nullptr);
  out[n < size - 1 ? n : size - 1] = 0;
}

const BITMAPINFOHEADER* StripHeader(HMODULE module, int id) {
  if (!module) return nullptr;
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2) /* RT_BITMAP */);
  if (!found) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  if (!loaded || SizeofResource(module, found) < sizeof(BITMAPCOREHEADER)) return nullptr;
  return static_cast<const BITMAPINFOHEADER*>(LockResource(loaded));
}

// The strip's pixels as 0xAARRGGBB rows from the top, with each pixel's palette index
// (-1 for direct colours); false for a header this reader does not know.
struct DecodedStrip {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  std::vector<int> indexes;
  bool hasAlpha = false;
};

bool DecodeStrip(const BITMAPINFOHEADER* header, DecodedStrip* out) {
  int bits = BitmapBitCount(header);
  if (!bits) return false;
  int width, height;
  const uint8_t* palette;
  int paletteEntry, colours;
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(header);
    width = core->bcWidth;
    height = core->bcHeight;
    palette = reinterpret_cast<const uint8_t*>(core) + core->bcSize;
    paletteEntry = 3;
    colours = bits <= 8 ? 1 << bits : 0;
  } else {
    width = header->biWidth;
    height = header->biHeight;
    palette = reinterpret_cast<const uint8_t*>(header) + header->biSize;
    paletteEntry = 4;
    colours = bits <= 8 ? (header->biClrUsed ? static_cast<int>(header->biClrUsed) : 1 << bits) : 0;
  }
  bool bottomUp = height > 0;
  if (height < 0) height = -height;
  if (width <= 0 || height <= 0 || width > 65536 || height > 4096) return false;
  const uint8_t* bits0 = palette + colours * paletteEntry;
  const int stride = ((width * bits + 31) / 32) * 4;
  out->width = width;
  out->height = height;
  out->pixels.assign(static_cast<size_t>(width) * height, 0);
  out->indexes.assign(static_cast<size_t>(width) * height, -1);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = bits0 + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride;
    for (int x = 0; x < width; ++x) {
      uint32_t argb = 0;
      int index = -1;
      switch (bits) {
        case 1: index = (row[x / 8] >> (7 - x % 8)) & 1; break;
        case 4: index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
        case 8: index = row[x]; break;
        case 24: argb = 0xFF000000u | row[x * 3 + 2] << 16 | row[x * 3 + 1] << 8 | row[x * 3]; break;
        case 32:
          argb = static_cast<uint32_t>(row[x * 4 + 3]) << 24 | row[x * 4 + 2] << 16 | row[x * 4 + 1] << 8 | row[x * 4];
          if (row[x * 4 + 3]) out->hasAlpha = true;
          break;
        default: return false;
      }
      if (index >= 0) {
        const uint8_t* p = palette + (index < colours ? index : 0) * paletteEntry;
        argb = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
      }
      out->pixels[static_cast<size_t>(y) * width + x] = argb;
      out->indexes[static_cast<size_t>(y) * width + x] = index;
    }
  }
  return true;
}

// A 24-bit bitmap of the pixels (the control masks the button face colour itself).
HBITMAP MakeBitmap(int width, int height, const std::vector<uint32_t>& pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  const int stride = ((width * 24 + 31) / 32) * 4;
  auto* base = static_cast<uint8_t*>(bits);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      uint8_t* d = base + static_cast<size_t>(y) * stride + x * 3;
      d[0] = p & 0xFF;
      d[1] = (p >> 8) & 0xFF;
      d[2] = (p >> 16) & 0xFF;
    }
  GdiFlush();
  return bitmap;
}

uint32_t Argb(COLORREF c) { return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }

bool ReadBitmapPixels(HBITMAP bitmap, int* width, int* height, std::vector<uint32_t>* pixels) {
  BITMAP bm = {};
  if (!GetObjectW(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = bm.bmWidth;
  info.bmiHeader.biHeight = -bm.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  pixels->assign(static_cast<size_t>(bm.bmWidth) * bm.bmHeight, 0);
  HDC dc = GetDC(nullptr);
  int rows = GetDIBits(dc, bitmap, 0, bm.bmHeight, pixels->data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  *width = bm.bmWidth;
  *height = bm.bmHeight;
  return rows == bm.bmHeight;
}

ToolbarImageStrip ProgramStrip(int kind) {
  ToolbarImageStrip s = {};
  s.firstPosition = 0;
  s.count = TOOLBAR_IMAGE_COUNT;
  s.kind = kind;
  s.module = ProgramModule();
  s.resourceId = TOOLBAR_PROGRAM_STRIP_ID;
  return s;
}

int ComctlAtLeast581() { return g_dwComctlVersion == 0 || g_dwComctlVersion >= ((5u << 16) | 81u); }

HBITMAP BuildStrip(ToolbarState* state, const ToolbarImageStrip& strip) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  HBITMAP built;
  if (strip.is32Bit) built = ConvertAlphaStrip(strip.module, strip.resourceId, face);
  else if (strip.is8Bit) built = ConvertPaletteStrip(strip.module, strip.resourceId, face);
  else built = ConvertGreyStrip(strip.module, strip.resourceId, face);
  const bool rescale = strip.resourceId == TOOLBAR_PROGRAM_STRIP_ID && strip.module == ProgramModule() &&
                       (state->imageWidth != kDefaultWidth || state->imageHeight != kDefaultHeight);
  if (built && rescale) built = RecellStrip(built, face, strip.count, state->imageWidth, state->imageHeight);
  return built;
}

// The command's text for a text button: the title form of its display text.
void ButtonText(ToolbarState* state, int command, wchar_t* out, int size) {
  EditorInstance* instance = state->instance;
  const TarnwickSharedMem* block = instance ? instance->shared.link.helper : nullptr;
  const char* text = CommandNameText(block, command, 1);
  UINT cp = instance && instance->fontSet.codePage ? instance->fontSet.codePage : CP_ACP;
  if (!MultiByteToWideChar(cp, 0, text ? text : "", -1, out, size)) out[0] = 0;
}

}  // namespace

int BitmapBitCount(const BITMAPINFOHEADER* header) {
  if (!header) return 0;
  if (header->biSize == sizeof(BITMAPCOREHEADER)) return reinterpret_cast<const BITMAPCOREHEADER*>(header)->bcBitCount;
  if (header->biSize < sizeof(BITMAPINFOHEADER)) return 0;
  if (header->biCompression != BI_RGB) return 0;
  return header->biBitCount;
}

const char* ToolbarImageFileName(int imageSize, int dpi) {
  switch (imageSize) {
    case 1: return "TwToolbar32.twm";
    case 2: return "TwToolbar32_150.twm";
    case 3: return "TwToolbar32_200.twm";
    default: break;
  }
  if (dpi >= 192) return "TwToolbar32_200.twm";
  if (dpi >= 144) return "TwToolbar32_150.twm";
  return "TwToolbar32.twm";
}

HBITMAP ConvertGreyStrip(HMODULE module, int id, COLORREF background) {
  DecodedStrip d;
  if (!DecodeStrip(StripHeader(module, id), &d)) return nullptr;
  const uint32_t grey = Argb(kLightGrey), back = Argb(background);
  for (uint32_t& p : d.pixels)
    if ((p | 0xFF000000u) == grey) p = back;
  return MakeBitmap(d.width, d.height, d.pixels);
}

HBITMAP ConvertAlphaStrip(HMODULE module, int id, COLORREF background) {
  DecodedStrip d;
  if (!DecodeStrip(StripHeader(module, id), &d)) return nullptr;
  const uint32_t back = Argb(background);
  for (uint32_t& p : d.pixels) {
    // Without any alpha the strip is opaque, as a plain bitmap would be drawn.
    const uint32_t a = d.hasAlpha ? p >> 24 : 255;
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
      uint32_t s = (p >> shift) & 0xFF, b = (back >> shift) & 0xFF;
      out |= ((s * a + b * (255 - a) + 127) / 255) << shift;
    }
    p = out;
  }
  return MakeBitmap(d.width, d.height, d.pixels);
}

HBITMAP ConvertPaletteStrip(HMODULE module, int id, COLORREF background) {
  DecodedStrip d;
  if (!DecodeStrip(StripHeader(module, id), &d)) return nullptr;
  const uint32_t back = Argb(background);
  for (size_t i = 0; i < d.pixels.size(); ++i)
    if (d.indexes[i] == 0) d.pixels[i] = back;
  return MakeBitmap(d.width, d.height, d.pixels);
}

HBITMAP RecellStrip(HBITMAP bitmap, COLORREF background, int count, int cellWidth, int cellHeight) {
  int width = 0, height = 0;
  std::vector<uint32_t> source;
  const bool read = count > 0 && cellWidth > 0 && cellHeight > 0 && ReadBitmapPixels(bitmap, &width, &height, &source);
  DeleteObject(bitmap);
  if (!read) return nullptr;
  const int b = width / count, c = height;
  std::vector<uint32_t> cells(static_cast<size_t>(count) * cellWidth * cellHeight, Argb(background));
  const int outWidth = count * cellWidth;
  const int dx = cellWidth > b ? (cellWidth - b) / 2 : 0, dy = cellHeight > c ? (cellHeight - c) / 2 : 0;
  const int sx = b > cellWidth ? (b - cellWidth) / 2 : 0, sy = c > cellHeight ? (c - cellHeight) / 2 : 0;
  const int w = b < cellWidth ? b : cellWidth, h = c < cellHeight ? c : cellHeight;
  for (int i = 0; i < count; ++i)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        cells[static_cast<size_t>(dy + y) * outWidth + i * cellWidth + dx + x] =
            source[static_cast<size_t>(sy + y) * width + i * b + sx + x] | 0xFF000000u;
  return MakeBitmap(outWidth, cellHeight, cells);
}

void LoadToolbarImages(ToolbarState* state) {
  state->stripCount = 1;
  state->strips[0] = ProgramStrip(STRIP_PICTURES);
  state->imagesBeforeFallback = TOOLBAR_IMAGE_COUNT;
  state->programStripIndex = 0;
  state->imageWidth = kDefaultWidth;
  state->imageHeight = kDefaultHeight;
  state->barHeight = kDefaultHeight + 12;
  state->noFallback = 0;

  bool retry = false;
  HMODULE design = nullptr;
  for (;;) {
    HMODULE module = nullptr;
    if (!retry && state->useDesignFile && state->designFile[0]) {
      module = design = OpenImageModuleA(state->designFile);
      if (module == ProgramModule()) module = nullptr;
    } else if (state->kind != TOOLBAR_PROGRAM_PICTURES) {
      HDC screen = GetDC(nullptr);
      const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
      const int depth = GetDeviceCaps(screen, PLANES) * GetDeviceCaps(screen, BITSPIXEL);
      ReleaseDC(nullptr, screen);
      wchar_t name[64];
      MultiByteToWideChar(CP_ACP, 0, ToolbarImageFileName(state->imageSize, dpi), -1, name, 64);
      module = OpenImageModule(name);
      if (!module) module = OpenImageModule(L"TwToolbar32.twm");
      if (!module && depth >= 15) module = OpenImageModule(L"TwToolbar8.twm");
    }
    if (!retry) LoadCustomWindowIcon(state);
    if (!module) return;

    char text[64];
    ModuleString(module, 3, text, sizeof text);
    int firstCount = static_cast<int>(strtol(text, nullptr, 10));
    if (firstCount <= 1) firstCount = 129;
    state->stripCount = 0;
    state->imagesBeforeFallback = 0;
    state->programStripIndex = -1;
    bool again = false;
    for (int i = 0; i < TOOLBAR_MAX_STRIPS; ++i) {
      ToolbarImageStrip s = {};
      ModuleString(module, TOOLBAR_STRIP_FIRST_ID + i, text, sizeof text);
      const bool described = text[0] != 0;
      if (described) {
        char* p = text;
        s.firstPosition = static_cast<int>(strtol(p, &p, 10));
        if (*p == ',') ++p;
        s.count = static_cast<int>(strtol(p, &p, 10));
        if (*p == ',') ++p;
        s.kind = static_cast<int>(strtol(p, &p, 10));
      } else if (i == 0) {
        s.count = firstCount;
      }
      const BITMAPINFOHEADER* header = StripHeader(module, TOOLBAR_STRIP_FIRST_ID + i);
      if (header) {
        const int bits = BitmapBitCount(header);
        if (!bits) break;  // a compressed strip ends the list
        s.is32Bit = bits == 32;
        s.is8Bit = bits == 8;
        DecodedStrip d;
        if (i == 0 && s.count != 0 && DecodeStrip(header, &d)) {
          state->imageWidth = d.width / s.count > 0 ? d.width / s.count : 1;
          state->imageHeight = d.height;
          s.count = d.width / state->imageWidth;
          state->barHeight = state->imageHeight + 12;
        }
        s.module = module;
        s.resourceId = TOOLBAR_STRIP_FIRST_ID + i;
        s.firstIndex = state->imagesBeforeFallback;
        state->imagesBeforeFallback += s.count;
        state->strips[state->stripCount++] = s;
        continue;
      }
      if (i == 0 && !described && !retry && module == design) {
        again = true;  // the design file has no strip 0: the installed files instead
        break;
      }
      s.firstIndex = -1;
      s.module = nullptr;
      s.resourceId = 0;
      if (!described) break;
      state->strips[state->stripCount++] = s;
    }
    if (again) {
      retry = true;
      continue;
    }
    ModuleString(module, 2, text, sizeof text);
    if (text[0] == '1') state->flat = 1;
    ModuleString(module, 4, text, sizeof text);
    const char fallback = text[0] ? text[0] : '1';
    if ((fallback == '1' || fallback == '3') && state->stripCount < 31) {
      ToolbarImageStrip s = ProgramStrip(fallback == '3' ? STRIP_PICTURE_TEXT : STRIP_PICTURES);
      s.firstIndex = state->imagesBeforeFallback;
      state->programStripIndex = state->stripCount;
      state->strips[state->stripCount++] = s;
    } else if (fallback == '2') {
      state->noFallback = 1;
    }
    return;
  }
}

void LoadCustomWindowIcon(ToolbarState* state) {
  state->customIcon = nullptr;
  state->customSmallIcon = nullptr;
  if (!state->designIcon || !state->useDesignFile || !state->designFile[0]) return;
  HMODULE module = OpenImageModuleA(state->designFile);
  if (!module) return;
  state->customIcon = LoadIconW(module, MAKEINTRESOURCEW(TOOLBAR_ICON_ID));
  state->customSmallIcon = static_cast<HICON>(
      LoadImageW(module, MAKEINTRESOURCEW(TOOLBAR_ICON_ID), IMAGE_ICON, 16, 16, LR_SHARED));
}

void AddToolbarImages(ToolbarState* state) {
  if (!state->control) return;
  int added = 0;
  for (int i = 0; i < state->stripCount; ++i) {
    ToolbarImageStrip& strip = state->strips[i];
    if (!strip.module) continue;
    if (!strip.built) strip.built = BuildStrip(state, strip);
    if (!strip.built) continue;
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(strip.built)};
    LRESULT first = SendMessageW(state->control, TB_ADDBITMAP, static_cast<WPARAM>(strip.count),
                                 reinterpret_cast<LPARAM>(&add));
    strip.firstIndex = first >= 0 ? static_cast<int>(first) : added;
    added += strip.count;
  }
}

void AddToolbarButtons(ToolbarState* state) {
  if (!state->control) return;
  const bool modern = ComctlAtLeast581();
  for (int i = 0; i < state->buttonCount; ++i) {
    TBBUTTON button = state->buttons[i];
    const int position = button.iBitmap;
    wchar_t text[128];
    bool asText = false;
    if (!(button.fsStyle & BTNS_SEP)) {
      int image = -2;  // -2: not found yet
      if (position < 0) {
        asText = true;
      } else {
        for (int k = 0; k < state->stripCount && image == -2; ++k) {
          const ToolbarImageStrip& s = state->strips[k];
          if (position < s.firstPosition || position >= s.firstPosition + s.count) continue;
          if ((s.kind == STRIP_TEXT || s.kind == STRIP_PICTURE_TEXT) && modern) {
            asText = true;
            image = I_IMAGENONE;
            if (s.kind == STRIP_PICTURE_TEXT) {
              if (s.module) image = s.firstIndex + position - s.firstPosition;
              else if (state->programStripIndex >= 0) image = state->strips[state->programStripIndex].firstIndex + position;
            }
            break;
          }
          if (s.module) image = s.firstIndex + position - s.firstPosition;
        }
        if (image == -2) {
          if (state->noFallback) asText = true;
          else image = state->imagesBeforeFallback;
        }
      }
      const bool named = (state->showMacroNames && button.idCommand >= 146 && button.idCommand <= 155) ||
                         (state->showMenuNames && button.idCommand >= 69 && button.idCommand <= 76);
      if (named) asText = true;
      if (asText) {
        if (modern) {
          ButtonText(state, button.idCommand, text, 128);
          button.iBitmap = image >= 0 ? image : I_IMAGENONE;
          button.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT;
          button.iString = reinterpret_cast<INT_PTR>(text);
        } else {
          button.iBitmap = state->imagesBeforeFallback;
        }
      } else {
        button.iBitmap = image;
      }
    }
    SendMessageW(state->control, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button));
    state->buttons[i].iBitmap = position;  // the loaded set keeps positions, not indexes
  }
}

HBITMAP ToolbarButtonPicture(ToolbarState* state, int command) {
  const int position = ToolbarImagePosition(command);
  if (position < 0) return nullptr;
  for (int k = 0; k < state->stripCount; ++k) {
    ToolbarImageStrip& s = state->strips[k];
    if (!s.module || position < s.firstPosition || position >= s.firstPosition + s.count) continue;
    if (!s.built) s.built = BuildStrip(state, s);
    if (!s.built) continue;
    const int w = state->imageWidth, h = state->imageHeight;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, w + 7, h + 6);
    HGDIOBJ oldFrom = SelectObject(from, s.built), oldTo = SelectObject(to, picture);
    RECT all = {0, 0, w + 7, h + 6};
    FillRect(to, &all, GetSysColorBrush(COLOR_BTNFACE));
    BitBlt(to, 3, 3, w, h, from, (position - s.firstPosition) * w, 0, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    return picture;
  }
  return nullptr;
}
