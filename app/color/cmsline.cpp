/* Straight lines and monotone bridges in 256-byte tables: the curves of
 * the ink tables and the black tables are drawn and mended with these. */
#include "cms.h"

void CmsTableLine(LPBYTE table, short end, short endValue, short start, short startValue) {
  int span = end - start;
  if (span <= 0)
    return;
  int rise = endValue - startValue, step = rise < 0 ? -1 : 1;
  rise = rise < 0 ? -rise : rise;
  int value = startValue, error = span / 2;
  for (int i = start; i < end; i++) {
    table[i] = (BYTE)value;
    error += rise;
    while (error >= span) {
      value += step;
      error -= span;
    }
  }
}

void CmsTableMakeMonotone(LPBYTE table, short first, short last) {
  short c = first;
  while (c <= last && table[c] == 0)
    c++;
  if (c > last)
    return;
  CmsTableLine(table, c, table[c], 0, table[0]);
  while (c < last) {
    short i = c + 1;
    while (i < last && table[i] < table[c])
      i++;
    if (i >= last && table[last] < table[c]) {
      i = last;
      table[last] = table[c];
    }
    if (i - c > 1)
      CmsTableLine(table, i, table[i], c, table[c]);
    c = i;
  }
}
