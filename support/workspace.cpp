#include "support/workspace.h"
