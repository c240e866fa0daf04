#include "draw/GeometryFigures.h"

#include <stdio.h>
#include <string.h>

namespace {

constexpr int kFieldDigits = 8;
constexpr int kPlainCell = 4;  // characters a cell shows at digit class 0

// Steps for scrolls of 1 or 2 rows by speed index, and multipliers by page level 1..11.
constexpr int kStepTable[SMOOTH_SPEED_MAX + 1] = {1, 2, 3, 4, 6, 8, 12, 17, 25, 35, 50};

void BlankLeadingZeros(char* field, int length) {
  for (int i = 0; i < length - 1 && field[i] == '0'; ++i) field[i] = ' ';
}

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

}  // namespace

int FormatMarginNumber(char* out, uint32_t line, int digitClass, int linesPerPage, int binary) {
  char field[24];
  if (binary) {
    snprintf(field, sizeof field, "%07X0", line > 0 ? line - 1 : 0);
  } else if (linesPerPage > 0) {
    const uint32_t index = line > 0 ? line - 1 : 0;
    const uint32_t pos = index % (uint32_t)linesPerPage;
    if (pos == 0) {
      const uint32_t page = index / (uint32_t)linesPerPage + 1;
      if (page < 10) snprintf(field, sizeof field, "    P%u  ", page);
      else if (page < 100) snprintf(field, sizeof field, "    P%u ", page);
      else snprintf(field, sizeof field, "    P%03u", page % 1000);
    } else {
      snprintf(field, sizeof field, "%08u", pos + 1);
      BlankLeadingZeros(field, kFieldDigits);
    }
  } else {
    snprintf(field, sizeof field, "%08u", line % 100000000u);
    BlankLeadingZeros(field, kFieldDigits);
  }
  int length = (int)strlen(field);
  int shown = kPlainCell;
  if (digitClass > 0 && linesPerPage <= 0) shown = digitClass + 3;
  if (shown > length) shown = length;
  memcpy(out, field + length - shown, (size_t)shown);
  out[shown] = 0;
  return shown;
}

int RulerCellLabel(char* out, int cell, int column, int style, int binary) {
  if (binary) return snprintf(out, 12, "%X", cell);
  if (style == RULER_LABEL_LETTERS) {
    if (cell >= 0 && cell < 26) {
      out[0] = (char)('A' + cell);
      out[1] = 0;
      return 1;
    }
    if (cell >= 26 && cell < 702) {
      out[0] = (char)(cell / 26 + 64);
      out[1] = (char)(cell % 26 + 65);
      out[2] = 0;
      return 2;
    }
    return snprintf(out, 12, "%d", cell + 1);
  }
  if (style == RULER_LABEL_NUMBERS) return snprintf(out, 12, "%d", cell + 1);
  return snprintf(out, 12, "%d", column);
}

int RulerStripHeight(uint8_t* rulerByte, int extraHeight1, int extraHeight2, int topMarginOn, int topMarginDot) {
  int height = 0;
  if (*rulerByte) {
    *rulerByte = (uint8_t)(10 + extraHeight1);
    height = 10 + extraHeight1 + extraHeight2;
  }
  if (topMarginOn) height += topMarginDot;
  return height;
}

void ComputeLeftMargin(int leftMarginOn, int leftMarginDot, int foldingTwigBar, LeftMarginFigures* out) {
  int m = leftMarginOn ? leftMarginDot : 0;
  if (foldingTwigBar) {
    m = m < 7 ? 0 : m - 6;
    out->foldBarX = m;
    out->foldBarShown = 1;
    out->extraMargin = m + 17;
    out->foldBarRight = m + 14;
  } else {
    out->foldBarX = out->foldBarRight = 0;
    out->foldBarShown = 0;
    out->extraMargin = m;
  }
}

void ComputeTextAreaFigures(int width, int height, int charWidth, int rowHeight, TextAreaFigures* out) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  out->columns = charWidth > 0 ? (width + charWidth - 1) / charWidth : 0;
  out->rows = rowHeight > 0 ? (height + rowHeight - 1) / rowHeight : 0;
  out->roundedWidth = out->columns * charWidth;
  out->roundedHeight = out->rows * rowHeight;
  out->partialColumn = out->roundedWidth != width;
  out->partialRow = out->roundedHeight != height;
}

void ComputeVerticalBar(int64_t rows, int visibleRows, int64_t top, VerticalBarFigures* out) {
  const int divisor = (int)((rows + visibleRows) / 65536 + 1);
  out->divisor = divisor;
  int page = visibleRows / divisor;
  int64_t max = rows / divisor;
  if (page < 1) page = 1;
  if (max < 1) max = 1;
  out->max = (int32_t)max;
  out->enabled = page < max || top != 0 || rows >= visibleRows;
  if (out->enabled && page >= max) page = (int)max - 1;
  out->page = page;
  if (!out->enabled) {
    out->max = (int32_t)rows;
    out->page = 1;
  }
}

int VerticalBarPosition(int64_t top, int divisor) {
  if (divisor < 1) divisor = 1;
  return (int)((top + divisor - 1) / divisor);
}

int HorizontalBarColumns(int wrapColumn, int widestRowPx, int charWidth, int limitToText, int instanceWidestPx) {
  int b = wrapColumn;
  if (charWidth <= 0) return b;
  if (widestRowPx != INT32_MAX && widestRowPx >= 0) {
    int64_t w = (int64_t)widestRowPx + 2 * charWidth;
    if (w < (int64_t)b * charWidth) b = (int)(w / charWidth);
  }
  if (limitToText) {
    int byText = instanceWidestPx / charWidth;
    if (byText < b) b = byText;
  }
  return b;
}

int HorizontalBarNeeded(int visibleColumns, int barColumns) {
  if (barColumns < 1) barColumns = 1;
  return visibleColumns != 0 && visibleColumns < barColumns;
}

int PageLeftColumns(int leftColumn, int windowColumns) {
  int n = windowColumns / 2;
  if (leftColumn < n) n = leftColumn;
  return (n + 4) & ~7;
}

int PageRightColumns(int windowColumns) { return windowColumns / 2; }

int SmoothScrollSteps(int n, int speedIndex, int pageLevel) {
  speedIndex = Clamp(speedIndex, 0, SMOOTH_SPEED_MAX);
  if (n <= 2) return kStepTable[speedIndex];
  if (pageLevel <= 0) return -(8 + 2 * speedIndex);
  return kStepTable[Clamp(pageLevel, 1, SMOOTH_SPEED_MAX + 1) - 1] * n;
}

int SmoothJumpRows(int n, int k, int i) {
  if (k <= 0) return 0;
  return (n * (i + 1)) / k - (n * i) / k;
}

int AdaptSmoothSpeed(int speedIndex, int n, uint32_t elapsedMs, int accelCursor) {
  const uint32_t low = accelCursor ? 15 : 20;
  const uint32_t k = accelCursor ? 30 : 40;
  if (elapsedMs < low) return speedIndex < SMOOTH_SPEED_MAX ? speedIndex + 1 : SMOOTH_SPEED_MAX;
  if (elapsedMs > (uint32_t)n * k / 8 + k) return speedIndex > 0 ? speedIndex - 1 : 0;
  return speedIndex;
}

int SnapRulerX(int x, int left, int charWidth, int width) {
  if (charWidth <= 0) return x;
  int snapped = left + charWidth * ((charWidth / 2 + x - left) / charWidth);
  if (x - left + charWidth / 2 < 0) snapped = left;
  return Clamp(snapped, left, left + width);
}

int MoveTabStop(int32_t* stops, int count, int index, int newX, int single, int removeIt, int charWidth) {
  if (index < 0 || index >= count) return count;
  auto removeAt = [&](int at) {
    memmove(stops + at, stops + at + 1, sizeof(int32_t) * (size_t)(count - at - 1));
    return count - 1;
  };
  if (removeIt) return removeAt(index);
  if (!single) {
    const int previous = index > 0 ? stops[index - 1] : 0;
    if (newX < previous + charWidth) newX = previous + charWidth;
    const int delta = newX - stops[index];
    for (int i = index; i < count; ++i) stops[i] += delta;
    return count;
  }
  stops[index] = newX;
  int at = index;
  while (at > 0 && stops[at - 1] > stops[at]) {
    int32_t t = stops[at - 1];
    stops[at - 1] = stops[at];
    stops[at] = t;
    --at;
  }
  while (at + 1 < count && stops[at + 1] < stops[at]) {
    int32_t t = stops[at + 1];
    stops[at + 1] = stops[at];
    stops[at] = t;
    ++at;
  }
  if ((at > 0 && stops[at - 1] == stops[at]) || (at + 1 < count && stops[at + 1] == stops[at])) return removeAt(at);
  return count;
}

int TabStopsToWidths(const int32_t* stops, int count, int charWidth, uint16_t* widths, int capacity) {
  if (charWidth <= 0 || capacity <= 0) return 0;
  int n = count < capacity - 1 ? count : capacity - 1;
  int last = 0;
  int previousX = 0;
  for (int i = 0; i < n; ++i) {
    int w = (stops[i] - previousX) / charWidth;
    previousX = stops[i];
    widths[i] = (uint16_t)(w > 0 ? w : 1);
    if (i == 0 || widths[i] != widths[i - 1]) last = i;
  }
  if (n == 0) {
    widths[0] = 0;
    return 0;
  }
  widths[last + 1] = 0;
  return last + 1;
}

int HitTestStop(const int32_t* stops, int count, int x, int charWidth, int formLineColumn, int* onFormLine) {
  if (onFormLine) *onFormLine = 0;
  if (x < 0) return 0;
  const int tolerance = charWidth / 2;
  if (formLineColumn > 0) {
    int d = x - formLineColumn * charWidth;
    if (d <= tolerance && d >= -tolerance) {
      if (onFormLine) *onFormLine = 1;
      return 0;
    }
  }
  for (int i = 0; i < count; ++i) {
    int d = stops[i] - x;
    if (d <= tolerance && d >= -tolerance) return i + 1;
    if (stops[i] > x) break;
  }
  return 0;
}

int CellAtX(const int32_t* stops, int count, int x) {
  if (x < 0) return 0;
  int previous = 0;
  for (int i = 0; i < count; ++i) {
    if (previous <= x && x <= stops[i]) return i + 1;
    if (x < stops[i]) break;
    previous = stops[i];
  }
  return 0;
}
