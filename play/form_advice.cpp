#include "play/form_advice.h"

#include "common/art_resources.h"

FormAdvice::FormAdvice() : ui::Form("FormAdvice") {
  using namespace ui;
  setCaption(QStringLiteral("Advice from TORVEN"));
  // No control box: the button is the only way out.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  QWidget* c = client();

  ImgTorven = new PictureBox(c);
  ImgTorven->moveTwips(180, 210);
  ImgTorven->resizeTwips(900, 900);
  const QImage adviser = ArtPicture("advice");
  if (!adviser.isNull())
    ImgTorven->setPicture(adviser.scaled(Px(900), Px(900), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

  LabelAdvice = new Label(c);
  LabelAdvice->moveTwips(1200, 270);
  LabelAdvice->resizeTwips(4725, 2055);
  LabelAdvice->setBackColor(QColor(255, 255, 192));
  LabelAdvice->setForeColor(palette().color(QPalette::WindowText));
  LabelAdvice->setBorder(true);
  LabelAdvice->setWordWrap(true);
  LabelAdvice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LabelAdvice->setFont(GameFont(11.25));

  ComAR = new Button(c, QString::fromUtf8("了解"));
  PlaceTwips(ComAR, 6180, 1710, 885, 525);
  ComAR->onClick = [this] { ComAR_Click(); };
  // The only way out, so every key that answers a box takes it.
  DefaultButton = ComAR;
  CancelButton = ComAR;

  // The window is 7365 x 2565 twips outside; this is its inside, whole enough
  // to hold the advice label.
  setClientSizeTwips(7275, 2460);
}

void FormAdvice::Form_Load() { centreOnScreen(); }

void FormAdvice::Form_Unload(int& Cancel) { Cancel = -1; }

void FormAdvice::ComAR_Click() { Hide(); }
