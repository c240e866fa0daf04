// Web pages as browse text: references, white space, the markers of links, anchors,
// images, frames and forms, the links section, and page text that must not read as a
// marker. A bounded random-input driver checks that no input writes past the buffers.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "files/HtmlToText.h"
#include "platform/CheckedAlloc.h"

namespace {

struct Converted {
  std::string text;   // the whole result
  std::string title;  // handed over
  std::string base;
};

// Converts page with a guard area behind the output that must stay untouched.
Converted Convert(const std::string& page, bool numbered, uint32_t imageMode = 0, const char* url = nullptr,
                  bool japanese = false) {
  const uint32_t size = static_cast<uint32_t>(page.size()) * 2 + 1284;
  std::vector<char> output(size + 64, '\x5A');
  HtmlToTextRequest job = {};
  job.sourcePath = url;
  job.output = output.data();
  job.outputSize = size;
  job.input = page.data();
  job.inputLength = static_cast<uint32_t>(page.size());
  job.browseMode = imageMode;
  job.linkList = numbered ? 1 : 0;
  job.japanese = japanese ? 1 : 0;
  unsigned char* base = nullptr;
  unsigned char* title = nullptr;
  job.keepBase = &base;
  job.keepTitle = &title;
  Converted out;
  EXPECT_EQ(ConvertHtmlToText(&job), 1);
  for (size_t i = size; i < output.size(); ++i) EXPECT_EQ(output[i], '\x5A') << "written past the output";
  if (job.resultText) out.text.assign(job.resultText, job.resultLength);
  if (title) out.title = reinterpret_cast<char*>(title);
  if (base) out.base = reinterpret_cast<char*>(base);
  TW_FREE(base);
  TW_FREE(title);
  return out;
}

// The converted text between the title line and the links section.
std::string Body(const Converted& c) {
  std::string text = c.text.substr(c.text.find("\r\n") + 2);
  const size_t links = text.find("\r\n\r\n[links]\r\n");
  return links == std::string::npos ? text : text.substr(0, links);
}

std::string Links(const Converted& c) {
  const size_t at = c.text.find("[links]\r\n");
  return at == std::string::npos ? "" : c.text.substr(at + 9);
}

TEST(HtmlToText, ReferencesAndWhiteSpace) {
  struct Case {
    const char* page;
    const char* body;
  } cases[] = {
      {"a&nbsp;b&amp;c", "a b&c"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"&unknown; &lt&gt;", "&unknown; <>"},
      {"&amp", "&"},
      {"&ampx", "&ampx"},          // a name must not run on into letters
      {"&#;&#x;", "&#;&#x;"},      // no digits: the ampersand stands for itself
      {"&copy; &reg; &trade; &raquo;", "(c) (R) (TM) >>"},
      {"&#160;&#0;x", "  x"},
      {"one  \r\n  two", "one two"},
      {"<pre>a  b\r\n c</pre> d  e", "a  b\r\n c d e"},
      {"x<script>a<b>c</script>y<style>s</style>z<!-- <a href=q>r</a> -->w", "xyzw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(Body(Convert(c.page, false)), c.body);
  }
  // A character the code page lacks becomes the internal escape of its code.
  const std::string escaped = Body(Convert("&#x10B;", false));
  ASSERT_EQ(escaped.size(), 4u);
  EXPECT_EQ(escaped[0], '\x1A');
}

TEST(HtmlToText, TagsWithFixedTexts) {
  struct Case {
    const char* page;
    const char* body;
  } cases[] = {
      {"a<br>b<p>c</p>d", "a\r\nb\r\n\r\nc\r\nd"},
      {"a<p><p>b", "a\r\n\r\nb"},           // never more than one empty line in a row
      {"<ul><li>x<li>y</ul>", "\r\n\r\n- x\r\n- y\r\n"},
      {"<h2>T</h2>n", "T\r\nn"},
      {"<table><tr><td>1</td><td>2</td></tr></table>", "1 2 \r\n"},
      {"a<hr>b", "a\r\n----\r\nb"},
      {"<b>bold</b> <unknown x=1>", "bold "},
      {"a<p id=\"end\">b<div id=d>c", "a\r\n\r\n[#end]b\r\n[#d]c"},   // their ids are anchors too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(Body(Convert(c.page, false)), c.body);
  }
}

TEST(HtmlToText, PageTextNeverReadsAsAMarker) {
  struct Case {
    const char* page;
    const char* body;
  } cases[] = {
      {"[a:x] [#y] [img:z] [frame:f] [links] [12:w] end.]", "[ a:x] [ #y] [ img:z] [ frame:f] [ links] [ 12:w] end. ]"},
      {"[ok] [12] [x:", "[ok] [12] [x:"},
      {"&#91;a:q]", "[ a:q]"},   // also when the bracket came from a reference
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(Body(Convert(c.page, false)), c.body);
  }
  // A trail byte 0x5B ("[") of a double-byte character is no bracket.
  EXPECT_EQ(Body(Convert("\x83\x5B" "a:", false)), "\x83\x5B" "a:");
}

TEST(HtmlToText, LinksWithAndWithoutNumbers) {
  const char* page = "<a href=\"u1\">one</a><a href='u2'></a>";
  const Converted numbered = Convert(page, true);
  EXPECT_EQ(Body(numbered), "[1:one.][2:link.]");
  EXPECT_EQ(Links(numbered), "1:u1\r\n2:u2\r\n");
  EXPECT_EQ(Body(Convert(page, false)), "[a:u1]one[a:u2]");

  struct Case {
    const char* page;
    const char* body;
    const char* links;
  } cases[] = {
      // The anchor of a link stands before it; one inside a link's text goes behind it.
      {"<a name=top href=#x>go</a>", "[#top][1:go.]", "1:#x\r\n"},
      {"<a href=u>a<span id='#s'>b</span></a>", "[1:ab.]", "1:u\r\n"},
      {"<a href=u>a<img src=p.png id=i>b</a>", "[1:ab.][#i][2:img.]", "1:u\r\n2:p.png\r\n"},
      {"<a href=//host/p>x</a>", "[1:x.]", "1:http://host/p\r\n"},
      {"<a href=\"javascript:go()\">run</a>", "[1:script.run.]", "1:javascript:go()\r\n"},
      {"<a href=u>a<br>b</a>", "[1:ab.]", "1:u\r\n"},
      {"<a href=\"q?a=1&amp;b=2\">t</a>", "[1:t.]", "1:q?a=1&b=2\r\n"},
      {"<a href=u>open", "[1:open.]", "1:u\r\n"},    // still open at the end
      {"<iframe src=f.htm id=fr></iframe>", "[#fr][1:frame.]\r\n", "1:f.htm\r\n"},
      {"<form action=x></form><form>", "[1:<Open Form>.]\r\n[2:<Open Form>.]\r\n", "1:<form0>\r\n2:<form1>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const Converted out = Convert(c.page, true);
    EXPECT_EQ(Body(out), c.body);
    EXPECT_EQ(Links(out), c.links);
  }
  EXPECT_EQ(Body(Convert("<form></form>", false)), "[form0:<Open Form>]\r\n");
  EXPECT_EQ(Body(Convert("<frame src=f.htm>", false)), "[frame:f.htm]\r\n");
}

TEST(HtmlToText, ImagesByMode) {
  struct Case {
    uint32_t mode;
    bool numbered;
    const char* page;
    const char* body;
    const char* links;
  } cases[] = {
      {HTML_IMAGES_BOTH, true, "<img src=a.png alt=Logo>", "[1:img.Logo.]", "1:a.png\r\n"},
      {0, true, "<img src=a.png alt=Logo>", "Logo", "1:a.png\r\n"},
      {0, true, "<img alt=Logo src=a.png>", "Logo", ""},
      {0, false, "<img src=a.png>", "[img:a.png]", ""},
      {HTML_IMAGES_SOURCE, false, "<img src=a.png alt=Logo>", "[img:a.png]", ""},
      {HTML_IMAGES_ALT, false, "<img src=a.png alt=Logo>", "Logo", ""},
      {HTML_IMAGES_BOTH, false, "<img alt=Logo src=a.png>", "Logo[img:a.png]", ""},
      {HTML_IMAGES_BOTH, true, "<a href=u><img src=a.png alt=L></a>", "[1:L.][2:img.]", "1:u\r\n2:a.png\r\n"},
      {0x1000, false, "<img src=a.png alt=Logo>", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const Converted out = Convert(c.page, c.numbered, c.mode);
    EXPECT_EQ(Body(out), c.body);
    EXPECT_EQ(Links(out), c.links);
  }
}

TEST(HtmlToText, TitleBaseRefreshAndTheLinksSection) {
  Converted out = Convert("<html><head><title>My\r\n &amp; page</title>"
                          "<meta http-equiv=\"refresh\" content=\"0; url=next.htm\">"
                          "<base href=\"http://h/d/\"></head><body><a href=x>y</a></body>",
                          true, 0, "http://h/d/p.htm");
  EXPECT_EQ(out.title, "My & page");
  EXPECT_EQ(out.base, "http://h/d/");
  EXPECT_EQ(out.text.substr(0, out.text.find("\r\n")), "My & page");
  EXPECT_EQ(Body(out), "[1:next.htm.]\r\n[2:y.]");
  EXPECT_EQ(Links(out), "URL:http://h/d/p.htm\r\nBASE:http://h/d/\r\n1:next.htm\r\n2:x\r\n");
  // Without a title the text starts with an empty line; without numbers there is no list.
  out = Convert("<meta http-equiv=refresh content=\"5;URL=n.htm\">body", false);
  EXPECT_EQ(out.text, "\r\n[a:n.htm]\r\nbody");
  // A Japanese page: its notice and its form text.
  out = Convert("<form>", true, 0, nullptr, true);
  EXPECT_NE(out.text.find("Skyvane Explorer"), std::string::npos);
  EXPECT_NE(Body(out).find(":<\x93\xFC\x97\xCD"), std::string::npos);
}

TEST(HtmlToText, AnOutputTooSmallForAppendsDropsThemWhole) {
  std::string page = "<a href=\"" + std::string(3000, 'u') + "\">t</a>";
  std::vector<char> output(300 + 32, '\x5A');
  HtmlToTextRequest job = {};
  job.output = output.data();
  job.outputSize = 300;
  job.input = page.data();
  job.inputLength = static_cast<uint32_t>(page.size());
  ASSERT_EQ(ConvertHtmlToText(&job), 1);
  for (size_t i = 300; i < output.size(); ++i) ASSERT_EQ(output[i], '\x5A');
  EXPECT_EQ(std::string(job.resultText, job.resultLength), "\r\nt") << "the marker did not fit and went whole";
  job.outputSize = 100;
  EXPECT_EQ(ConvertHtmlToText(&job), 0) << "no room beside the title line";
}

// Random pages built from the pieces the converter reacts to: nothing is written past
// the output, and the result lies inside it.
TEST(HtmlToText, RandomPagesStayInsideTheirBuffers) {
  static const char* const kPieces[] = {
      "<a href=", "<a name=x>", "</a>", "<img src=i alt=", "<img alt=a src=", "<frame src=f>", "<form>",
      "<br>", "<p>", "</p>", "<pre>", "</pre>", "<title>", "</title>", "<script>", "</script>", "<!--", "-->",
      "&amp;", "&#x", "&#", "&", ";", "\"", "'", "[", "]", ".", "[a:", "[1:", ".]", "[links]", " ", "\r\n",
      "\x1A", "\x1A\x81\x80\x04", "\x82", "\xA0", "word", "<", ">", "=", "id=", "//", "javascript:", "<area href=u alt=t>",
      "<base href=b>", "<table>", "<meta http-equiv=refresh content=\"0;url=r\">",
  };
  std::mt19937 random(20240501);
  for (int round = 0; round < 1500; ++round) {
    std::string page;
    const int pieces = static_cast<int>(random() % 40);
    for (int i = 0; i < pieces; ++i) page += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    for (uint32_t mode : {0u, 0x2000u, 0x4000u}) {
      const uint32_t size = static_cast<uint32_t>(page.size()) * 2 + 1284 - (random() % 2 ? 900 : 0);
      std::vector<char> output(size + 16, '\x5A');
      HtmlToTextRequest job = {};
      job.output = output.data();
      job.outputSize = size;
      job.input = page.data();
      job.inputLength = static_cast<uint32_t>(page.size());
      job.browseMode = mode;
      job.linkList = static_cast<int32_t>(random() % 2);
      job.sourcePath = "http://h/";
      if (!ConvertHtmlToText(&job)) continue;
      for (size_t i = size; i < output.size(); ++i) ASSERT_EQ(output[i], '\x5A') << page;
      ASSERT_GE(job.resultText, job.output);
      ASSERT_LE(job.resultText + job.resultLength, job.output + size) << page;
    }
  }
}

}  // namespace
