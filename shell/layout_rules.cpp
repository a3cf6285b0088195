#include "shell/layout_rules.h"

#include <algorithm>

ClientSize MinimumClientSize(int toolbarContentWidth,
                             int dockerWidth,
                             int panelHeight,
                             int toolbarHeight,
                             int statusHeight) {
  const int docker = std::max(dockerWidth, 0);
  const int width = std::max(std::max(toolbarContentWidth, 0), docker + kMinViewWidth);
  // The docker starts one pixel above the toolbar's bottom edge (they share the line).
  const int middle = std::max(std::max(panelHeight, 0) - 1, kMinViewHeight);
  return ClientSize{width, std::max(toolbarHeight, 0) + middle + std::max(statusHeight, 0)};
}
