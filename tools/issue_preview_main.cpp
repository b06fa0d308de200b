// dm_issue_preview: every page of an issue as the program shows it, for a
// look while writing: OUT_DIR/pages/NNN.png (page NNN from 000, the
// background and the page's text, no cursor) and OUT_DIR/index.html, a
// contact sheet of them all, small; a click shows one at three times its
// size. Pages left over from a longer build are removed.
//
//   dm_issue_preview TEXT_BLOCK_BIN FONT_IFF BACKGROUND_IFF OUT_DIR TITLE
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/content.h"
#include "display/screen.h"
#include "tools/cpp_array.h"
#include "tools/iff_pbm.h"
#include "tools/issue.h"
#include "tools/page_render.h"
#include "tools/png_export.h"

namespace {

// Page 7 is 007.png. The sheet, the writing of the images and the removal of old ones all take
// names from here, so they stay in step.
std::string page_name(int p) {
  char name[16];
  std::snprintf(name, sizeof name, "%03d.png", p);
  return name;
}

// Goes through the input once, so the ampersands it puts in are not escaped again.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

// Works without a script: a small picture links to the anchor of its large one, which the :target
// style then shows over the page. A click on the large one goes to an empty anchor, so it is
// hidden again. Both sizes use the same 320 x 200 file, at half and at three times its size.
std::string contact_sheet(const std::string& title, int pages) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>" +
      escaped(title) +
      ": the pages</title>\n<style>\n"
      "body { background: #222; color: #ddd; font: 14px sans-serif; margin: "
      "1em; }\n"
      "figure { display: inline-block; margin: 0 8px 12px 0; }\n"
      "figure img { width: 160px; height: 100px; image-rendering: pixelated; "
      "}\n"
      "figcaption { text-align: center; }\n"
      ".big { display: none; position: fixed; inset: 0; background: "
      "rgba(0, 0, 0, 0.85); align-items: center; justify-content: center; }\n"
      ".big:target { display: flex; }\n"
      ".big img { width: 960px; height: 600px; image-rendering: pixelated; }\n"
      "</style>\n</head>\n<body>\n<h1>" +
      escaped(title) + ": " + std::to_string(pages) + " of " +
      std::to_string(content::page_count) + " pages</h1>\n";
  for (int p = 0; p < pages; ++p) {
    const std::string n = std::to_string(p);
    html += "<figure><a href=\"#p" + n + "\"><img src=\"pages/" + page_name(p) +
            "\" alt=\"page " + n + "\"></a><figcaption>page " + n +
            (p < 2 ? " (contents)" : "") + "</figcaption></figure>\n";
  }
  // The ids must match the links of the first loop: p7 for page 7, without the zeros of the file
  // name.
  for (int p = 0; p < pages; ++p) {
    const std::string n = std::to_string(p);
    html += "<a class=\"big\" id=\"p" + n + "\" href=\"#\"><img src=\"pages/" +
            page_name(p) + "\" alt=\"page " + n + " at three times\"></a>\n";
  }
  return html + "</body>\n</html>\n";
}

}  // namespace

// Returns 2 for a wrong number of arguments, 1 when reading or writing fails and 0 when all is
// written.
int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: %s TEXT_BLOCK_BIN FONT_IFF BACKGROUND_IFF OUT_DIR "
                 "TITLE\n",
                 argv[0]);
    return 2;
  }
  tools::PageSources sources;
  if (!tools::read_page_sources(argv[1], argv[2], argv[3], sources)) return 1;
  const std::vector<uint8_t>& block = sources.block;
  const tools::Picture& font = sources.font;
  const tools::Picture& background = sources.background;
  namespace fs = std::filesystem;
  const fs::path pages_dir = fs::path(argv[4]) / "pages";
  std::error_code error;
  // With an error code passed in, a failure is reported below and not thrown. A folder that
  // already exists is no error.
  fs::create_directories(pages_dir, error);
  if (error) {
    std::fprintf(stderr, "%s: %s\n", pages_dir.c_str(),
                 error.message().c_str());
    return 1;
  }
  const int pages = tools::written_pages(block);
  for (int p = 0; p < pages; ++p) {
    // A new copy of the background for every page, as render_page draws into it and the text of
    // the page before would otherwise stay.
    tools::Picture screen = background;
    tools::render_page(tools::page_of_block(block, p), font, screen);
    if (!tools::write_png((pages_dir / page_name(p)).string(), screen.pixels,
                          display::screen_width, display::screen_height,
                          screen.palette)) {
      return 1;
    }
  }
  for (int p = pages; p < content::page_count; ++p) {
    // Most often there is nothing to remove, which is no error; other failures are ignored and do
    // not stop the run.
    fs::remove(pages_dir / page_name(p), error);
  }
  const std::string index = (fs::path(argv[4]) / "index.html").string();
  // Written last, so a new index appears only after all the images it names have been written.
  if (!tools::write_file(index, contact_sheet(argv[5], pages))) return 1;
  std::printf("%d of %d pages: %s\n", pages, content::page_count,
              index.c_str());
  return 0;
}
