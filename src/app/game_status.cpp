#include "app/game_status.h"

BallStatus QueryBall() { return {}; }
