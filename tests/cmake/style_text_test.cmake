# Plants small source trees and runs the style-text check over each: every
# planted colour or sheet text in src/pages or src/app is found and named by
# file and line; sound code, other folders and excepted files give nothing.
# cmake -DQRVN_MODULE=<StyleText.cmake> -DWORK=<scratch folder> -P this

include(${QRVN_MODULE})
file(REMOVE_RECURSE ${WORK})

set(sound [=[
#include "ui/palette.h"
#define QRVN_FACE 1
#ifdef QRVN_FACE
#endif
void build(QLabel* label, QWidget* card) {
    label->setObjectName("PageTitle");
    label->setStyleSheet(styles::page_title_style());
    card->setStyleSheet(styles::colored_bg(palette::page_bg.css()));
    const QColor mark = palette::accent.color(40);
    const int sizes[] = {1, 2};
    label->setText(QStringLiteral("Backup completed: 3 drivers"));
}
]=])

function(findings_in file text out)
  set(root ${WORK}/${ARGN}tree)
  file(REMOVE_RECURSE ${root})
  file(WRITE ${root}/pages/sound.cpp "${sound}")
  file(WRITE ${root}/app/sound.h "${sound}")
  file(WRITE ${root}/${file} "${text}")
  qrvn_style_text_findings(${root} found EXCEPT pages/still_to_clean.cpp)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

findings_in(pages/extra.cpp "${sound}" found)
if(found)
  message(FATAL_ERROR "sound code gave findings: ${found}")
endif()

# file | planted text (no list separators) | the one finding expected ("" for none)
set(cases
  "pages/a.cpp|int a = 0\nQColor c(\"#1e293b\")|pages/a.cpp:2: hex colour"
  "app/b.cpp|auto s = \"color: #fff\"|app/b.cpp:1: hex colour"
  "pages/setting_pages/c.cpp|x\ny\nQString t = \"rgba(0, 0, 0, 40)\"|pages/setting_pages/c.cpp:3: rgb colour"
  "pages/d.cpp|w->setStyleSheet(\"border: none\")|pages/d.cpp:1: style sheet literal"
  "app/e.cpp|w->setStyleSheet(QStringLiteral(\"color: white\"))|app/e.cpp:1: style sheet literal"
  "pages/f.cpp|w->setStyleSheet(\n    QStringLiteral(\"QFrame { border: none }\"))|pages/f.cpp:2: style sheet literal"
  "pages/g.h|const QString LOOK = QStringLiteral(\"font-size: 12px\")|pages/g.h:1: sheet declaration in a literal"
  "pages/still_to_clean.cpp|QColor c(\"#1e293b\")|"
  "ui/h.cpp|QColor c(\"#1e293b\")|")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 file)
  list(GET fields 1 text)
  list(GET fields 2 expected)
  findings_in(${file} "${text}" found)
  list(LENGTH found count)
  if(expected STREQUAL "")
    if(found)
      message(FATAL_ERROR "${file}: expected nothing, got: ${found}")
    endif()
    continue()
  endif()
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${file}: expected one finding '${expected}', got ${count}: ${found}")
  endif()
  string(FIND "${found}" "${expected}" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "${file}: expected '${expected}', got: ${found}")
  endif()
endforeach()
