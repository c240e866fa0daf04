// A fetched or local web page shown as a page: the page's HTML is turned into plain
// internal text in which links, anchors, images, frames and forms stand as bracketed
// markers, followed (with numbered links) by the list of link targets. The browse
// commands and the colouring of web pages read those markers.
//
// Text of the page itself never reads as a marker: a "[" or "." that would start one gets
// a blank behind it.
//
// Output, in this order:
//   the title line: the page's title and CR LF (CR LF alone without a title);
//   the converted text;
//   with numbered links: "\r\n\r\n[links]\r\n", a notice for Japanese pages, "URL:" and the
//   page's address, "BASE:" and its base address, then "n:target" per link.
// Markers: "[a:target]text" (links without numbers), "[n:text.]" (numbered links; "link"
// for an empty text), "[#name]" (anchors), "[img:src]" or "[n:img.]", "[frame:src]" or
// "[n:frame.]", "[formk:<Open Form>]" or "[n:<Open Form>.]".
#pragma once
#include <stdint.h>

#include "files/FileMan.h"

constexpr uint32_t HTML_TEXT_TITLE_ROOM = 260;   // the output's first bytes, kept for the title line
constexpr int HTML_TEXT_TITLE_BYTES = 252;
constexpr int HTML_TEXT_BASE_BYTES = 260;

// Image modes (the "TwnetexDetail" bits 0x7000).
enum : uint32_t {
  HTML_IMAGES_SOURCE = 0x2000,    // the image's source
  HTML_IMAGES_ALT = 0x3000,       // its alternative text
  HTML_IMAGES_BOTH = 0x4000,
  // 0: the alternative text in the source's place when there is one, else the source.
  // Any other value: neither.
};

// Converts job->input (internal text) into job->output (2 x input + 1284 bytes, of which
// the first HTML_TEXT_TITLE_ROOM stay for the title line): job->resultText points into the
// output, job->resultLength is its length. The page's base address and title are handed
// over in blocks of the checked allocator through keepBase and keepTitle when those are
// set (the caller frees them); they are freed here otherwise. Every append that would pass
// its buffer is dropped whole: the converter never writes past a buffer. 1 when converted,
// 0 when the output is too small to hold anything or a buffer could not be had.
int ConvertHtmlToText(HtmlToTextRequest* job);

// The reference &... at text (text[0] is "&"): its internal text into out (at most 8
// bytes) and the bytes of the reference, a ";" after it included; 0 when it is none (an
// unknown name, no digits): the "&" then stands for itself.
int DecodeHtmlCharRef(const char* text, const char* end, char* out, int* outBytes);
