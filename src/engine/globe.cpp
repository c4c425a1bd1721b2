#include "globe.h"
