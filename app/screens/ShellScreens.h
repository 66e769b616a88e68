// SPDX-License-Identifier: GPL-3.0-or-later
// Registers the application's screens with the storyboard registry: the
// scenes by storyboard and identifier, the classes by name. Screens not
// registered here are the registry's plain placeholders.
#pragma once

void registerShellScreens();
