/*
 * Holds the single definition behind the header's extern declaration.
 */
#include "engine/deblur_params.h"

DeblurParams deblurParams;
