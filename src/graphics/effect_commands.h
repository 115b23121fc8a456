#pragma once
// The script commands of the thumbnails and filters, the particles and the automatic
// display. DXGLbindEffectCommands puts their handlers into the command table.
void DXGLbindEffectCommands();
void DXGLbindFilterCommands();
void CHIPbindCommands();
void ADBbindCommands();
