/*
 * Runs the three groups' binders, which register the effect script commands.
 */
#include "graphics/effect_commands.h"

void DXGLbindEffectCommands() {
    DXGLbindFilterCommands();
    CHIPbindCommands();
    ADBbindCommands();
}
