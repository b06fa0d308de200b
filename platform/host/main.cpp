// diskmag: the magazine on its emulated PC, in a window or headless.
#include "content/content.h"
#include "content/embedded.h"
#include "display/navigation.h"
#include "frame/frame.h"
#include "platform/host/host.h"
#include "platform/host/page_watch.h"

int main(int argc, char** argv) {
  // The hosted build's page store and page variable, read by the host for
  // the pages' text and the page on show.
  static const host::MagazinePages pages{
      {{content::embedded::text_bytes, content::embedded::text_size},
       content::page_table,
       content::contents_links},
      &display::page_variables.current_page};
  return host::run(argc, argv, frame::start_up, &pages);
}
