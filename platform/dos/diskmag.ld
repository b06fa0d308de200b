/* The layout of DISKMAG.EXE, an MZ program without relocations.

     file offset 0     MZ header, 32 bytes
     load image  0     code segment: .text (CS = the first paragraph of the
                       load image; code addresses are offsets from it)
                 ...   far segments: the page text, then the pictures, each
                       from a paragraph boundary; their link addresses are
                       offsets from the load image's start, so a far pointer
                       is CS + address / 16 : address % 16 (far_constant.cpp)
                 ...   data segment (DS = ES = SS): .rodata and .data in the
                       file; .bss, the interrupt handler's stack and the
                       program's stack after them, in the memory DOS gives
                       beyond the file (the header's minimum allocation).
                       Addresses are offsets from the segment's start.

   Every segment value is found at run time from CS or SS, so nothing needs
   relocating. The code and data segments both start at address 0, hence
   --no-check-sections. */

OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(dos_start)

dos_stack_bytes = 8192;
dos_header_bytes = 32;

SECTIONS
{
  .mz_header 0 : AT(0)
  {
    SHORT(0x5A4D)                                   /* "MZ" */
    SHORT(dos_file_bytes % 512)                     /* bytes in the last page */
    SHORT((dos_file_bytes + 511) / 512)             /* 512-byte pages */
    SHORT(0)                                        /* relocations */
    SHORT(dos_header_bytes / 16)                    /* header paragraphs */
    SHORT(dos_extra_paragraphs)                     /* minimum allocation */
    SHORT(0xFFFF)                                   /* maximum allocation */
    SHORT(dos_data_paragraph)                       /* SS, from the load image */
    SHORT(dos_stack_top)                            /* SP */
    SHORT(0)                                        /* checksum */
    SHORT(dos_start)                                /* IP */
    SHORT(0)                                        /* CS, from the load image */
    SHORT(0x1C)                                     /* relocation table */
    SHORT(0)                                        /* overlay */
    LONG(0)
  }

  .text 0 : AT(dos_header_bytes)
  {
    KEEP(*(.text.dos_start))
    *(.text .text.*)
    . = ALIGN(16);
  } =0x90909090
  dos_code_bytes = SIZEOF(.text);

  /* The large constant objects, by name (compiled with -fdata-sections). */
  .far_text ALIGN(dos_code_bytes, 16) : AT(ADDR(.far_text) + dos_header_bytes)
  {
    dos_far_start = .;
    *(.rodata._ZN7content8embedded10text_bytesE)
    . = ALIGN(16);
  }
  .far_pictures ADDR(.far_text) + SIZEOF(.far_text) : AT(ADDR(.far_pictures) + dos_header_bytes)
  {
    *(.rodata._ZN7content8embedded11image_bytesE)
    . = ALIGN(16);
    dos_far_end = .;
  }
  dos_data_image_offset = ADDR(.far_pictures) + SIZEOF(.far_pictures);

  .data 0 : AT(dos_data_image_offset + dos_header_bytes)
  {
    *(.rodata .rodata.*)
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  dos_file_bytes = dos_header_bytes + dos_data_image_offset + SIZEOF(.data);

  .bss (NOLOAD) : ALIGN(16)
  {
    __bss_start = .;
    *(.bss .bss.* COMMON)
    __bss_end = .;
  }
  .stack (NOLOAD) : ALIGN(16)
  {
    . += dos_stack_bytes;
  }
  dos_stack_top = ADDR(.stack) + SIZEOF(.stack);

  dos_data_paragraph = dos_data_image_offset / 16;
  dos_extra_paragraphs = (dos_stack_top - SIZEOF(.data) + 15) / 16;
  /* Paragraphs from the start of the load image to the top of the stack. */
  dos_image_paragraphs = dos_data_paragraph + (dos_stack_top + 15) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.dtors) *(.fini_array*) }
}

ASSERT(dos_code_bytes <= 0x10000, "the code does not fit its 64 KB segment")
ASSERT(SIZEOF(.far_text) <= 0x10000, "the page text does not fit its 64 KB segment")
ASSERT(SIZEOF(.far_pictures) <= 0x10000, "the pictures do not fit their 64 KB segment")
ASSERT(dos_stack_top < 0x10000, "data, .bss and the stack do not fit their 64 KB segment")
