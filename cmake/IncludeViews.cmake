# Include roots that show a library only the folders it may include, so that
# a forbidden include fails to compile instead of waiting for a review.
#
# Every include of ours names its path from the repository root
# ("platform/ports.h", "player/player.h"). A view is a folder of the build
# tree holding links to some of those paths, <build>/include/<view>/<path> ->
# <source>/<path>, and a library gets the views it is allowed, never the
# repository root. The tests alone see the whole tree.
#
#   thin     platform/*.h: the thin calls, the only way down to the machine
#   system   frame/, display/, player/ and content/'s headers (+ thin)
#   machine  platform/machine/, the emulated PC (+ thin, whose types it serves)
#   host     platform/host/, the hosts around the machine, the screen fields
#            their keys and clicks aim at (display/screen_fields.h), and
#            what they may know of the magazine beyond the screen: its page
#            store (content/content.h, embedded.h, mazovia.h), its page
#            variable (display/navigation.h, screen.h) and the pages' words
#            (tools/page_words.h), and UTF-8 (tools/utf8.h) for the console
#   installed  platform/installed_machine.h: the hosted build's binding of
#            the thin calls to a machine, for the thin calls' bodies and the
#            hosts (a DOS build has none)
#   entry    frame/frame.h, the program's entry that a host starts, and
#            frame/messages.h (the name of the tune it opens)
#   tools    tools/ and the content and screen headers the tools share with
#            the program
#   page_words  the pages' words (tools/page_words.h) and the page store's
#            headers it reads, for the hosts and the tools
#   utf8     UTF-8 a character at a time (tools/utf8.h)
#   module_check  the module check (tools/module_check.h) and the module
#            format it reads by, for the hosts that look at a module first

function(dm_include_view view)
  set(root ${CMAKE_BINARY_DIR}/include/${view})
  file(REMOVE_RECURSE ${root})
  foreach(path ${ARGN})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "Include view ${view}: ${path} does not exist")
    endif()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  add_library(dm_view_${view} INTERFACE)
  target_include_directories(dm_view_${view} INTERFACE ${root})
endfunction()

dm_include_view(thin
  platform/bios_video.h
  platform/cpu.h
  platform/dos.h
  platform/far_ptr.h
  platform/interrupts.h
  platform/mouse.h
  platform/ports.h
  platform/video_memory.h)
dm_include_view(system
  frame
  display
  player
  content/content.h
  content/embedded.h
  content/mazovia.h)
target_link_libraries(dm_view_system INTERFACE dm_view_thin)
dm_include_view(machine platform/machine)
target_link_libraries(dm_view_machine INTERFACE dm_view_thin)
dm_include_view(host
  platform/host
  content/content.h
  content/embedded.h
  content/mazovia.h
  display/navigation.h
  display/screen.h
  display/screen_fields.h
  tools/page_words.h
  tools/utf8.h)
target_link_libraries(dm_view_host INTERFACE dm_view_thin)
dm_include_view(installed platform/installed_machine.h)
dm_include_view(entry frame/frame.h frame/messages.h)
dm_include_view(tools
  tools
  content/content.h
  content/cursor.h
  display/screen.h
  content/mazovia.h
  player/module_format.h)
target_link_libraries(dm_view_tools INTERFACE dm_view_thin)
dm_include_view(module_check
  tools/module_check.h
  player/module_format.h)
dm_include_view(page_words
  tools/page_words.h
  content/content.h
  content/mazovia.h)
dm_include_view(utf8 tools/utf8.h)
target_link_libraries(dm_view_page_words INTERFACE dm_view_thin)
