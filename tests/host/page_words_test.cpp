// The pages' words, the place of a page in the issue, the clicks that open
// the magazine at a page and the --page-text records, on a small page store
// whose contents lines sit where the routes differ: page 0's first article
// line, its last line (entry 17) and page 1.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/host/page_route.h"
#include "platform/host/page_text_log.h"
#include "tools/page_words.h"

namespace host {
namespace {

struct Fixture {
  std::vector<uint8_t> text;
  std::array<uint16_t, content::page_count + 1> table{};
  std::array<content::ContentsLink, content::contents_link_count> links{};

  Fixture() {
    std::string page0 = "\xCD\xCD HEAD\nAlfa ....... Kot\n";
    for (int line = 2; line < 16; ++line) page0 += "\n";
    page0 += "Beta ........ \x9Cos  \n";  // Łos, then the line's spaces
    const std::vector<std::string> pages = {
        page0,
        "Gamma ........\n\n",
        "ALFA                                     1/3 ",
        "\nz\x86"
        "b\n",  // ząb under an empty first line
        "x\n",
        "BETA 1/1",
        "GAMMA 1/2",
        "GAMMA 2/2",
    };
    for (size_t p = 0; p < table.size(); ++p) {
      table[p] = static_cast<uint16_t>(text.size());
      if (p < pages.size()) text.insert(text.end(), pages[p].begin(), pages[p].end());
      // Past the issue every entry names one empty page at the block's end.
      if (p < pages.size() || p == pages.size()) text.push_back(0x0D);
      if (p > pages.size()) table[p] = table[pages.size()];
    }
    table.back() = static_cast<uint16_t>(text.size());
    links[2] = {2, 4};
    links[17] = {5, 5};
    links[18] = {6, 7};
  }
  tools::PageStore store() const { return {text, table, links}; }
};

TEST(PageWords, EachPageLineForLineInUnicode) {
  const Fixture f;
  const struct {
    int page;
    std::string words;
  } cases[] = {
      {2, "ALFA                                     1/3\n"},  // the 45th space dropped
      {3, "\nząb\n"},                                         // the empty first line kept
      {4, "x\n"},                                             // a last line end adds nothing
      {1, "Gamma ........\n\n"},
      {8, ""},    // the empty page beyond the issue
      {105, ""},  // no page
      {-1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tools::page_words(f.store(), c.page), c.words) << c.page;
  const std::string contents = tools::page_words(f.store(), 0);
  EXPECT_TRUE(contents.starts_with("══ HEAD\nAlfa ....... Kot\n\n")) << contents;
  EXPECT_TRUE(contents.ends_with("\n\nBeta ........ Łos\n")) << contents;
  EXPECT_EQ(tools::contents_line(f.store(), 17), "Beta ........ Łos");

  // A damaged table names an offset beyond the block: nothing is read there.
  Fixture damaged;
  damaged.table[4] = static_cast<uint16_t>(damaged.text.size() + 10);
  EXPECT_EQ(tools::page_words(damaged.store(), 4), "");
  // A block that stops before a page end: the page reads to the block's end.
  damaged.text.resize(damaged.table[3] + 3);
  EXPECT_EQ(tools::page_words(damaged.store(), 3), "\nzą\n");
}

TEST(PageWords, APageKnowsItsArticleFromTheContentsLine) {
  const Fixture f;
  const auto place = [&](int page) { return tools::page_place(f.store(), page); };
  ASSERT_TRUE(place(1));
  EXPECT_TRUE(place(1)->contents);
  EXPECT_EQ(place(1)->number, 2);
  EXPECT_EQ(place(1)->count, 2);
  const struct {
    int page, link, number, count;
    std::string title, author;
  } articles[] = {
      {2, 2, 1, 3, "Alfa", "Kot"},
      {4, 2, 3, 3, "Alfa", "Kot"},
      {5, 17, 1, 1, "Beta", "Łos"},  // page 0's last line
      {7, 18, 2, 2, "Gamma", ""},    // a leader and no author
  };
  for (const auto& a : articles) {
    const auto p = place(a.page);
    ASSERT_TRUE(p) << a.page;
    EXPECT_FALSE(p->contents);
    EXPECT_EQ(p->link, a.link) << a.page;
    EXPECT_EQ(p->number, a.number) << a.page;
    EXPECT_EQ(p->count, a.count) << a.page;
    EXPECT_EQ(p->title, a.title) << a.page;
    EXPECT_EQ(p->author, a.author) << a.page;
  }
  EXPECT_FALSE(place(8));  // beyond the issue: no line leads there
  EXPECT_FALSE(place(105));
  EXPECT_FALSE(place(-1));
}

TEST(PageWords, TheWholeIssueListsEveryArticleOnceInContentsOrder) {
  const Fixture f;
  const std::string text = tools::issue_words(f.store());
  size_t at = 0;
  for (const std::string piece : {"[page 0]\n══ HEAD", "[page 1]\nGamma", "Alfa — Kot, pages 2–4\n",
                                  "[page 2]\nALFA", "[page 4]\nx\n", "Beta — Łos, page 5\n",
                                  "[page 5]\n", "Gamma, pages 6–7\n", "[page 7]\nGAMMA 2/2\n"}) {
    const size_t found = text.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << " after " << at << " in\n" << text;
    at = found + piece.size();
  }
  EXPECT_EQ(text.find("[page 5]"), text.rfind("[page 5]"));
  EXPECT_EQ(text.find("[page 8]"), std::string::npos);
}

TEST(PageRoute, ClicksTheContentsLineThenTheNextArrow) {
  const Fixture f;
  constexpr RouteStep next_to_1{11, 154, 1};
  const struct {
    int page;
    std::vector<RouteStep> steps;
  } cases[] = {
      {0, {}},
      {1, {next_to_1}},
      {2, {{173, 71, 2}}},  // page 0 line 1, in the middle of its rows
      {4, {{173, 71, 2}, {11, 154, 3}, {11, 154, 4}}},
      {5, {{173, 190, 5}}},                          // line 16: as low as the pointer goes
      {7, {next_to_1, {173, 63, 6}, {11, 154, 7}}},  // page 1 line 0
  };
  for (const auto& c : cases) {
    const auto steps = route_to_page(f.store(), c.page);
    ASSERT_TRUE(steps) << c.page;
    EXPECT_EQ(*steps, c.steps) << c.page;
  }
  EXPECT_FALSE(route_to_page(f.store(), 8));
  EXPECT_FALSE(route_to_page(f.store(), 105));
}

// The program as the route meets it: a held left button seen by a poll
// turns the page, and then a reveal runs, when no button is looked at.
struct Reader {
  uint16_t page = 0;
  uint64_t busy_until = 0;
  void poll(uint64_t frame, const PageRoute::Mouse& mouse, uint16_t to) {
    if (frame < busy_until || mouse.buttons == 0) return;
    page = to;
    busy_until = frame + 17;
  }
};

TEST(PageRoute, HoldsEachClickUntilThePageTurnsAndRestsForItsReveal) {
  PageRoute route({{173, 71, 2}, {11, 154, 3}});
  Reader reader;
  // Nothing before the program shows its pages.
  EXPECT_EQ(route.at_frame(1, 0, false).buttons, 0);
  EXPECT_FALSE(route.done());

  PageRoute::Mouse mouse = route.at_frame(2, 0, true);
  EXPECT_TRUE(mouse.move);
  EXPECT_EQ(mouse.x, 173);
  EXPECT_EQ(mouse.y, 71);
  EXPECT_EQ(mouse.buttons, 1);
  std::vector<uint64_t> presses{2}, releases;
  uint16_t held = 1;
  uint64_t frame = 2;
  for (; frame < 200 && !route.done(); ++frame) {
    const uint16_t target = reader.page == 0 ? 2 : 3;
    reader.poll(frame, mouse, target);
    mouse = route.at_frame(frame + 1, reader.page, true);
    if (mouse.buttons != held) (mouse.buttons ? presses : releases).push_back(frame + 1);
    held = mouse.buttons;
  }
  EXPECT_TRUE(route.done());
  EXPECT_FALSE(route.gave_up());
  EXPECT_EQ(reader.page, 3);
  // Let go at the retrace after each turn; the next press after the reveal.
  EXPECT_EQ(presses, (std::vector<uint64_t>{2, 3 + reveal_frames}));
  EXPECT_EQ(releases, (std::vector<uint64_t>{3, 4 + reveal_frames}));
  EXPECT_EQ(frame, 4 + 2 * reveal_frames);  // the last page revealed

  // A click that turns nothing is given up, the button let go.
  PageRoute stuck({{11, 154, 1}});
  EXPECT_EQ(stuck.at_frame(5, 0, true).buttons, 1);
  EXPECT_EQ(stuck.at_frame(5 + click_give_up_frames, 0, true).buttons, 1);
  EXPECT_EQ(stuck.at_frame(6 + click_give_up_frames, 0, true).buttons, 0);
  EXPECT_TRUE(stuck.done());
  EXPECT_TRUE(stuck.gave_up());

  EXPECT_TRUE(PageRoute().done());
}

TEST(PageTextLog, ARecordIsAFormFeedTheFrameThePageAndItsLines) {
  EXPECT_EQ(page_text_record(41, 3, "a\n\nb\n"), "\fframe 41 page 3\na\n\nb\n");
}

}  // namespace
}  // namespace host
