#pragma once
// How the plant client calls the four entry points: stdcall on 32-bit Windows (the calling form
// a 32-bit client uses for a plug-in's exports; exported under their plain names all the same),
// and the platform's one convention everywhere else.
#if defined(_WIN32) && !defined(_WIN64)
#define PCR_CALL __stdcall
#else
#define PCR_CALL
#endif
