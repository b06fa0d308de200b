// The magazine's pages as the headless host reads them off the program:
// --page-text over a scripted read, and --page N, which must show what the
// reader's own clicks to page N show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/embedded.h"
#include "tests/host/child_process.h"
#include "tests/host/host_run_support.h"
#include "tests/host/png_reader.h"
#include "tools/issue.h"

namespace host::test {
namespace {

// Page p as the kit prints it from the program's text block.
std::string page_of_issue(int page) {
  const std::vector<uint8_t> block(content::embedded::text_bytes,
                                   content::embedded::text_bytes + content::embedded::text_size);
  return tools::print_page(tools::page_of_block(block, page));
}

std::string click(uint64_t frame, int x, int y) {
  return std::to_string(frame) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n" +
         std::to_string(frame + 1) + " press left\n" + std::to_string(frame + 3) +
         " release left\n";
}
constexpr int next_x = 11, next_y = 154;  // the next-page arrow
constexpr int prev_x = 11, prev_y = 94;   // the previous-page arrow

TEST(MagazinePages, PageTextHoldsEveryPageShownWithTheIssuesText) {
  // Open the third article (page 0 line 2), two pages on, one back, the
  // right button back to the contents, the arrow to contents page 1.
  const std::string script = click(40, 160, 79) + click(80, next_x, next_y) +
                             click(120, next_x, next_y) + click(160, prev_x, prev_y) +
                             "200 press right\n203 release right\n" + click(240, next_x, next_y);
  const auto mouse = scratch("pages.mouse"), pages = scratch("pages.txt");
  write_text(mouse, script);
  const Finished run = run_child({DISKMAG_PATH, "--headless", "--frames", "300", "--mouse",
                                  mouse.string(), "--page-text", pages.string()});
  ASSERT_EQ(run.status, 0) << run;
  const std::vector<PageRecord> records = page_records(read_file(pages.string()));
  std::vector<int> shown;
  for (const PageRecord& r : records) shown.push_back(r.page);
  EXPECT_EQ(shown, (std::vector<int>{0, 3, 4, 5, 4, 0, 1}));
  uint64_t last_frame = 0;
  for (const PageRecord& r : records) {
    EXPECT_EQ(r.words, page_of_issue(r.page)) << "page " << r.page;
    EXPECT_GT(r.frame, last_frame) << "page " << r.page;
    last_frame = r.frame;
  }
  // Each page from the frame its click was seen; the first at the first
  // retrace of mode 13h.
  ASSERT_EQ(records.size(), 7u);
  EXPECT_GE(records[1].frame, 41u);
  EXPECT_LE(records[1].frame, 45u);
}

// Pages of each kind: contents page 1, an article's first page, a later
// page of an article on contents page 0 and one of an article on page 1.
TEST(MagazinePages, PageOpensWhereTheReadersClicksGo) {
  const struct {
    int page;
    std::string clicks;
  } cases[] = {
      {1, click(40, next_x, next_y)},
      {2, click(40, 173, 71)},  // page 0 line 1
      {12, click(40, 173, 87) + click(80, next_x, next_y) + click(120, next_x, next_y) +
               click(160, next_x, next_y)},  // page 0 line 3: pages 9 to 17
      {99, click(40, next_x, next_y) + click(80, 173, 111) + click(120, next_x, next_y) +
               click(160, next_x, next_y)},  // page 1 line 6: pages 97 to 101
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    const std::string n = std::to_string(c.page);
    const auto mouse = scratch("clicks" + n + ".mouse");
    const auto clicked = scratch("clicked" + n + ".png"), opened = scratch("opened" + n + ".png");
    const auto texts = scratch("opened" + n + ".txt");
    write_text(mouse, c.clicks);
    const Finished by_clicks =
        run_child({DISKMAG_PATH, "--headless", "--frames", "400", "--mouse", mouse.string(),
                   "--screenshot", "400:" + clicked.string()});
    ASSERT_EQ(by_clicks.status, 0) << by_clicks;
    const Finished by_page =
        run_child({DISKMAG_PATH, "--headless", "--frames", "400", "--page", n, "--screenshot",
                   "400:" + opened.string(), "--page-text", texts.string()});
    ASSERT_EQ(by_page.status, 0) << by_page;
    EXPECT_EQ(by_page.err, "");
    const PngImage a = read_png(clicked.string()), b = read_png(opened.string());
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(b.error, "");
    EXPECT_TRUE(a.rgb == b.rgb) << "the screens differ";
    const std::vector<PageRecord> records = page_records(read_file(texts.string()));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().page, c.page);
  }
}

TEST(MagazinePages, PageNeedsTheMagazine) {
  const Finished probe = run_child({probe_path(), "--headless", "--page", "3"});
  EXPECT_EQ(probe.status, 2);
  EXPECT_NE(probe.err.find("--page: this program has no magazine pages"), std::string::npos)
      << probe;
}

}  // namespace
}  // namespace host::test
