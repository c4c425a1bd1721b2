#include "oscillate.h"
