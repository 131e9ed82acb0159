/* The resource functions' core, on a module's compiled resource table:
 * look-up by name and type, string blocks, and the handles that
 * FindResource and LoadResource give out. */
#pragma once

#include "internal/module.h"

#include <span>

namespace lv {

/* The entry of that name and type (strings, "#123" strings or
 * MAKEINTRESOURCE values; names compare without regard to case); null
 * when there is none or the table is null. */
const ResourceEntry *FindResourceEntry(const ResourceTable *table, LPCSTR name, LPCSTR type);

/* LoadString on one table. */
int LoadStringFrom(const ResourceTable *table, UINT id, LPSTR buffer, int bufferMax);

/* The HRSRC of an entry: one handle per entry, kept while its module is. */
HRSRC ResourceInfoHandle(const ResourceEntry *entry);
/* The entry behind an HRSRC; null for a bad handle. */
const ResourceEntry *ResourceInfoEntry(HRSRC h);
/* LoadResource once the module is known to hold the entry. */
HGLOBAL LoadResourceInfo(HRSRC h);

/* A resource's bytes, read-only, by instance, name and type; empty when
 * the instance or the resource is missing. */
std::span<const BYTE> ResourceBytes(HINSTANCE hInst, LPCSTR name, LPCSTR type);

/* Frees every handle given out for the table's entries; the loader calls
 * it before the module's code and data go away. */
void ReleaseModuleResources(const ResourceTable *table);

} // namespace lv
