#include "gifassembly.h"
