// The Tamil encoding converter with a customer's text converted to TAM and
// to TACE16, and its font tab.
#include "converter/converter.h"
#include "screens/scenes.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

KELVORY_SCENE(converter) {
    auto* w = qobject_cast<converter*>(shots.open_tool(132));
    if (!w) return;
    w->set_input_text(QString::fromUtf8(
        "அச்சகத்தில் இன்று காலை ஒன்பது மணிக்கு வேலை தொடங்கியது. வாடிக்கையாளர் ஸ்ரீ ராஜேஷ் "
        "அவர்கள் ஐநூறு திருமண அழைப்பிதழ்களை அச்சிட வேண்டும் என்று கேட்டார்.\n\n"
        "அகர முதல எழுத்தெல்லாம் ஆதி\nபகவன் முதற்றே உலகு.\n"));
    w->convert_button()->click();
    shots.shoot(QStringLiteral("converter_tam"), w);
    w->out_encode()->setCurrentIndex(1);
    w->convert_button()->click();
    shots.shoot(QStringLiteral("converter_tace"), w);
    w->TabPanel1()->setCurrentIndex(1);
    shots.shoot(QStringLiteral("converter_fonts"), w);
    w->close();
}
