#include "kit/Kv7DlgSearchText.h"

#include "platform/layout/LayoutControl.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace {

QComboBox *NouveauCombo(const QString &AName) {
    auto *c = new QComboBox;
    c->setObjectName(AName);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert); // the history moves only when the dialog is confirmed
    c->setMinimumWidth(260);
    return c;
}

QString Lignes(const QComboBox *ACombo) {
    QStringList l;
    for (int i = 0; i < ACombo->count(); ++i)
        l << ACombo->itemText(i);
    return l.join(QLatin1Char('\n'));
}

void RemplirLignes(QComboBox *ACombo, const QString &ATexte) {
    const QString texte = ACombo->currentText();
    ACombo->clear();
    QString t = ATexte;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString &l : t.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ACombo->addItem(l);
    ACombo->setCurrentIndex(-1);
    ACombo->setEditText(texte);
}

} // namespace

Tkv7TextSearchDialog::Tkv7TextSearchDialog(QWidget *AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("kv7TextSearchDialog"));
    setWindowTitle(QStringLiteral("Recherche du texte"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    FLayout = new TLayoutControl(this);
    TLayoutGroup *root = FLayout->Root();
    root->SetShowBorder(false);

    cbSearchText = NouveauCombo(QStringLiteral("cbSearchText"));
    root->AddItem(QStringLiteral("itmSearchText"), cbSearchText, QStringLiteral("Chercher"));
    cbReplaceText = NouveauCombo(QStringLiteral("cbReplaceText"));
    itmReplaceText =
        root->AddItem(QStringLiteral("itmReplaceText"), cbReplaceText, QStringLiteral("Remplacer"));
    itmReplaceText->SetVisible(false);
    // Both combos start at the same place.
    TLayoutItem *itmSearchText = FLayout->FindItem(QStringLiteral("itmSearchText"));
    const int largeur = qMax(itmSearchText->CaptionLabel()->sizeHint().width(),
                             itmReplaceText->CaptionLabel()->sizeHint().width());
    itmSearchText->CaptionLabel()->setMinimumWidth(largeur);
    itmReplaceText->CaptionLabel()->setMinimumWidth(largeur);

    TLayoutGroup *bas = root->AddGroup(QStringLiteral("grpBas"));
    bas->SetDirection(ldHorizontal);
    bas->SetShowBorder(false);
    TLayoutGroup *options = bas->AddGroup(QStringLiteral("grpOptions"), QStringLiteral("Options"));
    auto ajouterCase = [&](const QString &ANom, const QString &ATexte) {
        auto *c = new QCheckBox(ATexte);
        c->setObjectName(ANom);
        options->AddItem(QStringLiteral("itm") + ANom, c)->SetShowCaption(false);
        return c;
    };
    cbSearchCaseSensitive =
        ajouterCase(QStringLiteral("cbSearchCaseSensitive"), QStringLiteral("Sensibilité à la c&asse"));
    cbSearchWholeWords =
        ajouterCase(QStringLiteral("cbSearchWholeWords"), QStringLiteral("&Mots entiers uniquement"));
    cbSearchFromCursor =
        ajouterCase(QStringLiteral("cbSearchFromCursor"), QStringLiteral("Recherche à partir du curseur"));
    cbSearchSelectedOnly =
        ajouterCase(QStringLiteral("cbSearchSelectedOnly"), QStringLiteral("Texte sélectionné uniquement"));
    cbRegularExpression =
        ajouterCase(QStringLiteral("cbRegularExpression"), QStringLiteral("Expression régulière"));

    TLayoutGroup *direction = bas->AddGroup(QStringLiteral("rgSearchDirection"), QStringLiteral("Direction"));
    direction->SetAlignVert(avTop);
    rbForward = new QRadioButton(QStringLiteral("Avant"));
    rbBackward = new QRadioButton(QStringLiteral("Arrière"));
    rbForward->setChecked(true);
    direction->AddItem(QStringLiteral("itmAvant"), rbForward)->SetShowCaption(false);
    direction->AddItem(QStringLiteral("itmArriere"), rbBackward)->SetShowCaption(false);

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Annuler"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(btnOK);
    boutons->addWidget(btnCancel);

    auto *box = new QVBoxLayout(this);
    box->addWidget(FLayout);
    box->addLayout(boutons);
    cbSearchText->setFocus();
}

Tkv7TextSearchDialog::~Tkv7TextSearchDialog() = default;

void Tkv7TextSearchDialog::SetReplaceVisible(bool v) {
    itmReplaceText->SetVisible(v);
}
bool Tkv7TextSearchDialog::ReplaceVisible() const {
    return itmReplaceText->Visible();
}

QString Tkv7TextSearchDialog::SearchText() const {
    return cbSearchText->currentText();
}
void Tkv7TextSearchDialog::SetSearchText(const QString &v) {
    cbSearchText->setEditText(v);
}
QString Tkv7TextSearchDialog::ReplaceText() const {
    return cbReplaceText->currentText();
}
void Tkv7TextSearchDialog::SetReplaceText(const QString &v) {
    cbReplaceText->setEditText(v);
}
QString Tkv7TextSearchDialog::SearchTextHistory() const {
    return Lignes(cbSearchText);
}
void Tkv7TextSearchDialog::SetSearchTextHistory(const QString &v) {
    RemplirLignes(cbSearchText, v);
}
QString Tkv7TextSearchDialog::ReplaceTextHistory() const {
    return Lignes(cbReplaceText);
}
void Tkv7TextSearchDialog::SetReplaceTextHistory(const QString &v) {
    RemplirLignes(cbReplaceText, v);
}

bool Tkv7TextSearchDialog::SearchBackwards() const {
    return rbBackward->isChecked();
}
void Tkv7TextSearchDialog::SetSearchBackwards(bool v) {
    (v ? rbBackward : rbForward)->setChecked(true);
}
bool Tkv7TextSearchDialog::SearchCaseSensitive() const {
    return cbSearchCaseSensitive->isChecked();
}
void Tkv7TextSearchDialog::SetSearchCaseSensitive(bool v) {
    cbSearchCaseSensitive->setChecked(v);
}
bool Tkv7TextSearchDialog::SearchWholeWords() const {
    return cbSearchWholeWords->isChecked();
}
void Tkv7TextSearchDialog::SetSearchWholeWords(bool v) {
    cbSearchWholeWords->setChecked(v);
}
bool Tkv7TextSearchDialog::SearchFromCursor() const {
    return cbSearchFromCursor->isChecked();
}
void Tkv7TextSearchDialog::SetSearchFromCursor(bool v) {
    cbSearchFromCursor->setChecked(v);
}
bool Tkv7TextSearchDialog::SearchInSelectionOnly() const {
    return cbSearchSelectedOnly->isChecked();
}
void Tkv7TextSearchDialog::SetSearchInSelectionOnly(bool v) {
    cbSearchSelectedOnly->setChecked(v);
}
bool Tkv7TextSearchDialog::SearchRegularExpression() const {
    return cbRegularExpression->isChecked();
}
void Tkv7TextSearchDialog::SetSearchRegularExpression(bool v) {
    cbRegularExpression->setChecked(v);
}

void Tkv7TextSearchDialog::MonterEnTete(QComboBox *ACombo) {
    const QString texte = ACombo->currentText();
    if (texte.isEmpty())
        return;
    const int i = ACombo->findText(texte, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i == 0)
        return;
    if (i > 0)
        ACombo->removeItem(i);
    ACombo->insertItem(0, texte);
    ACombo->setCurrentIndex(0);
    ACombo->setEditText(texte);
}

void Tkv7TextSearchDialog::done(int r) {
    if (r == QDialog::Accepted) {
        MonterEnTete(cbSearchText);
        if (ReplaceVisible())
            MonterEnTete(cbReplaceText);
    }
    QDialog::done(r);
}
