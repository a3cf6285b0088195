#include <gtest/gtest.h>

#include "shell/layout_rules.h"

// The smallest window keeps every toolbar button, the docked panel and some of the view.
TEST(ShellLayout, MinimumClientSizeHoldsToolbarDockerAndView) {
  struct Case {
    int toolbar, docker, panel, toolbarHeight, status;
    int width, height;
  };
  const Case cases[] = {
      // A toolbar wider than docker plus view decides the width.
      {850, 300, 290, 48, 20, 850, 48 + 289 + 20},
      // A wide docker: the view keeps its minimum beside it.
      {700, 600, 290, 48, 20, 600 + kMinViewWidth, 48 + 289 + 20},
      // A short panel: the view's minimum height decides.
      {850, 300, 50, 48, 20, 850, 48 + kMinViewHeight + 20},
      // Before the bars exist (all zero), still a usable view.
      {0, 0, 0, 0, 0, kMinViewWidth, kMinViewHeight},
      // Nonsense sizes count as zero.
      {-5, -5, -5, -5, -5, kMinViewWidth, kMinViewHeight},
  };
  for (const Case& c : cases) {
    const ClientSize size =
        MinimumClientSize(c.toolbar, c.docker, c.panel, c.toolbarHeight, c.status);
    EXPECT_EQ(size.width, c.width) << c.toolbar << " " << c.docker;
    EXPECT_EQ(size.height, c.height) << c.panel << " " << c.toolbarHeight;
  }
}
