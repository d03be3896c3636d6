// An engine file that reaches for SDL: it must not build.
#include "kz_internal.h"
#include <SDL.h>
