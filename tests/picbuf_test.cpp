#include <gtest/gtest.h>

#include "picture/picbuf.h"

TEST(PicBuf, ReinitHeapGivesUnpaddedRows) {
  SBxPicBuf buf;
  CBxPicBufAPI::Init(buf);
  ASSERT_TRUE(CBxPicBufAPI::ReinitHeap(buf, 7, 3, 3, 16));
  EXPECT_EQ(buf.stride, 7u * 3 * 2);
  EXPECT_EQ(buf.byteSize, int32_t(buf.stride * 3));
  CBxPicBufAPI::DoneHeap(buf);
  EXPECT_EQ(buf.data, nullptr);
}
