// The panel in a web browser: a "WEB" device beside the panel or the window,
// opened when "general:webpanel" names a port (or QUORBEL_WEBPANEL asks).
#pragma once

#include <string>

#include "core/app_state.h"

/** The access token's file name, kept beside the settings file. */
constexpr const char* kWebTokenName = "webpanel.token";

/** Where the access token is kept: beside the settings file. */
std::string webPanelTokenPath(const AppState* state);

/** The port asked for this run: QUORBEL_WEBPANEL ("auto" any free port, else
 *  a port) when set, else the setting. False when the web panel stays off. */
bool webPanelWanted(const AppState* state, int* port);

/** Opens the web panel when it is wanted, connects its touches, soft keys and
 *  keys to the program and prints the address to open. Returns the device
 *  id, 0 when it is off or could not listen (after one message). Main
 *  thread, after the settings are applied. */
int webPanelStart(AppState* state);
/** Closes the web panel device, if open. */
void webPanelStop(AppState* state);
