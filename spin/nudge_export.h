// Symbols that libnudge exports; everything else in it stays hidden.
#pragma once

#include <QtGlobal>

#if defined(NUDGE_LIBRARY)
#define NUDGE_EXPORT Q_DECL_EXPORT
#else
#define NUDGE_EXPORT Q_DECL_IMPORT
#endif
