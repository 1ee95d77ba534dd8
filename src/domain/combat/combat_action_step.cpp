// The step records are plain data; this unit keeps the layout one source per header.
#include "domain/combat/combat_action_step.h"
