#pragma once
// Registers the foundations' data assets, components, plain objects and enums with the content
// loader, so that content can author data-bank assets, state graphs and listeners by name.

namespace em {

/// Safe to call more than once. Call before the content loads.
void RegisterFoundationsTypes();

}  // namespace em
