/*
 * Edits the regional formats held in the registry: the region list is filled from Qt's locales,
 * the stored values are read with defaults, and a save checks them before writing them and having
 * Datafact reload. CreateFrame fills the region list before it calls Actualiser, because
 * LireFormats looks the stored locale name up in Flocnames. Flocnames runs parallel to the items
 * of the region combo, so one index serves both. Fills made by the code run under a TDataChgGuard,
 * which the currency symbol's change handler tests through flgDataChg.
 */
#include "settings/FicheFormatSetting.h"

#include "framework/DataChgGuard.h"
#include "framework/SettingsDialogInfos.h"
#include "kit/KvDataFactModule.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/Registry.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"

#include <QtCore/QLocale>
#include <QtCore/QSet>

namespace {

const QString CleFormatsRegionaux = QStringLiteral("\\Software\\VELMOR7\\Locals");

// "fr_FR" as the registry keeps it: "fr-FR".
QString NomLocaleFormats(const QLocale &ALocale) {
    return ALocale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

// Gives the language followed by the territory, so fr_FR reads "Français (France)". A part without
// a native name falls back to Qt's English one, and a locale without a territory shows the
// language alone.
QString LibelleLocaleFormats(const QLocale &ALocale) {
    QString langue = ALocale.nativeLanguageName();
    if (langue.isEmpty())
        langue = QLocale::languageToString(ALocale.language());
    if (!langue.isEmpty())
        langue[0] = langue.at(0).toUpper();
    QString pays = ALocale.nativeTerritoryName();
    if (pays.isEmpty())
        pays = QLocale::territoryToString(ALocale.territory());
    return pays.isEmpty() ? langue : langue + QStringLiteral(" (") + pays + QLatin1Char(')');
}

// The size is tested first, so at(0) is reached with exactly one character. A space would pass
// here; SauverFiche trims its values beforehand and refuses a lone space as empty.
bool SeparateurValideFormats(const QString &AValeur) {
    return AValeur.size() == 1 && !AValeur.at(0).isLetter() && !AValeur.at(0).isDigit();
}

} // namespace

TFrKvFicheFormatSetting::TFrKvFicheFormatSetting(QWidget *aOwner)
    : TFrBaseFiche(aOwner, InfoParamsClassOf<TFicheFormatSettingInfoParams>()) {
    TLayoutGroup *root = GrpRoot();
    root->SetShowCaption(false);
    TLayoutGroup *g = root->AddGroup(QStringLiteral("grpFormats"), QStringLiteral("Réglage format régional"));
    // Takes the member pointer by reference, so the new editor lands in the member itself. A null
    // ATextHint sets no hint and a length of 0 sets no limit, which is how the currency symbol may
    // have several characters while the separators have one.
    auto texte = [&](TKvTextEdit *&AEdit, const char *ANom, const char *ACaption, const char *AHint,
                     const char *ATextHint, int ALongueur) {
        AEdit = new TKvTextEdit;
        AEdit->setObjectName(QLatin1String(ANom));
        AEdit->setToolTip(QString::fromUtf8(AHint));
        if (ATextHint)
            AEdit->SetTextHint(QString::fromUtf8(ATextHint));
        if (ALongueur > 0)
            AEdit->setMaxLength(ALongueur);
        g->AddItem(QStringLiteral("itm") + QLatin1String(ANom), AEdit, QString::fromUtf8(ACaption));
    };
    FLocalNames = new TKvComboBox;
    FLocalNames->setObjectName(QStringLiteral("LocalNames"));
    FLocalNames->setToolTip(QStringLiteral("Choix de la région locale"));
    FLocalNames->SetTextHint(QStringLiteral("Choisir un payes-region"));
    g->AddItem(QStringLiteral("itmLocalNames"), FLocalNames, QStringLiteral("Langue region"));
    texte(FSymbolMonetaire, "SymbolMonetaire", "Symbole monétaire",
          "Spécifie le symbole monétaire, qui peut être un seul caractère ou plusieurs caractères",
          "Symbole monétaire utilisé dans l'application", 0);
    // The handler reads FCurrencyFormat, which is created just after, so no value may be put into
    // the symbol editor between the two.
    FSymbolMonetaire->OnEditValueChanged = [this](QObject *) { SymbolMonetairePropertiesEditValueChanged(); };
    FCurrencyFormat = new TKvComboBox;
    FCurrencyFormat->setObjectName(QStringLiteral("CurrencyFormat"));
    FCurrencyFormat->setToolTip(QStringLiteral("Spécifie la position et l'espacement du symbole monétaire."));
    FCurrencyFormat->SetTextHint(QStringLiteral("Format de devise"));
    g->AddItem(QStringLiteral("itmCurrencyFormat"), FCurrencyFormat, QStringLiteral("Format de devise"));
    texte(FSymbolDecimal, "SymbolDecimal", "Symbole décimal", "Symbole décimal utilisé dans l'application",
          "Symbole décimal utilisé dans l'application", 1);
    texte(FDateSeparator, "DateSeparator", "Date séparateur",
          "le caractère utilisé pour séparer l'année, le mois et le jour d'une valeur de date", nullptr, 1);
    texte(FTimeSeparator, "TimeSeparator", "Heure séparateur",
          "spécifie le caractère utilisé pour séparer les parties heure, minute et seconde d'une valeur "
          "temporelle.",
          nullptr, 1);
    texte(FSeparateurListe, "SeparateurListe", "Séparateur de liste",
          "Séparteur de liste pour l'exportation des fichier csv",
          "Séparteur de liste pour l'exportation des fichier csv", 1);
}

TFrKvFicheFormatSetting::~TFrKvFicheFormatSetting() = default;

// The place in this list is what the registry stores: with "DA", 0 is "DA100", 1 is "100DA", 2 is
// "DA 100" and 3 is "100 DA". Another order would change the meaning of values already saved.
QStringList TFrKvFicheFormatSetting::FormatsMonetaires(const QString &S) {
    return {S + QStringLiteral("100"), QStringLiteral("100") + S, S + QStringLiteral(" 100"),
            QStringLiteral("100 ") + S};
}

void TFrKvFicheFormatSetting::CreateFrame() {
    TFrBaseFiche::CreateFrame();
    {
        const TDataChgGuard g(CompteurDataChg());
        FLocalNames->BeginUpdate();
        FLocalNames->ClearItems();
        Flocnames.clear();
        QSet<QString> vus;
        for (const QLocale &l :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            // The "C" locale stands for no region, so it is not offered.
            if (l.language() == QLocale::C)
                continue;
            const QString nom = NomLocaleFormats(l);
            // QLocale::name() leaves the script out, so a language written in two scripts in one
            // territory comes up twice under the same name. The first one is kept; without this
            // test the list would hold two items that save the same value.
            if (vus.contains(nom))
                continue;
            vus.insert(nom);
            // The item and its name are added together: both lists must keep the same length and
            // order, since an item index is used directly in Flocnames.
            FLocalNames->AddItem(LibelleLocaleFormats(l));
            Flocnames << nom;
        }
        FLocalNames->EndUpdate();
    }
    FLocalNames->setFocus();
    Actualiser();
}

// The id is ignored, as the page shows one set of values from the registry and not a record. The
// modified flag is cleared last, so values just read do not count as the user's changes.
void TFrKvFicheFormatSetting::Actualiser(const TGUID &) {
    {
        const TDataChgGuard g(CompteurDataChg());
        LireFormats();
    }
    SetModifiedByUser(false);
}

// Rebuilds the four samples around the symbol and selects the position again by index, because the
// texts change with the symbol while their order does not.
void TFrKvFicheFormatSetting::RemplirFormats(const QString &ASymbole, int APosition) {
    const TDataChgGuard g(CompteurDataChg());
    FCurrencyFormat->BeginUpdate();
    FCurrencyFormat->ClearItems();
    for (const QString &f : FormatsMonetaires(ASymbole))
        FCurrencyFormat->AddItem(f);
    FCurrencyFormat->SetItemIndex(APosition);
    FCurrencyFormat->EndUpdate();
}

void TFrKvFicheFormatSetting::LireFormats() {
    TRegistry reg;
    const bool ouverte = reg.OpenKey(CleFormatsRegionaux, true);
    // The default serves when the key could not be opened or the value is missing; a value that
    // exists is returned as read.
    auto lire = [&](const QString &ANom, const QString &ADefaut) {
        return ouverte && reg.ValueExists(ANom) ? reg.ReadString(ANom) : ADefaut;
    };
    const QString locale = lire(QStringLiteral("LocalName"), QStringLiteral("fr-FR"));
    // Stays -1 when no item has the stored name, and SauverFiche then refuses to save until a
    // region is chosen. The comparison ignores case, so "fr-fr" finds "fr-FR".
    int region = -1;
    for (int i = 0; i < Flocnames.size() && region < 0; ++i)
        if (Flocnames.at(i).compare(locale, Qt::CaseInsensitive) == 0)
            region = i;
    FLocalNames->SetItemIndex(region);
    const QString symbole = lire(QStringLiteral("SymboleMonetaire"), QStringLiteral("DA"));
    FSymbolMonetaire->SetEditValue(symbole);
    // 3 is the "100 DA" form. It serves for a missing value, for one that is not an integer and
    // for one outside 0 to 3, so a stored 7 is read as 3.
    int position = 3;
    if (ouverte && reg.ValueExists(QStringLiteral("CurrencyFormat"))) {
        try {
            position = reg.ReadInteger(QStringLiteral("CurrencyFormat"));
        } catch (const ERegistryException &) {
            position = 3; // not a whole number: as if missing
        }
        if (position < 0 || position > 3)
            position = 3;
    }
    // The samples are filled here explicitly: Actualiser holds the change guard, so setting the
    // symbol above does not make the change handler fill them.
    RemplirFormats(symbole, position);
    FSymbolDecimal->SetEditValue(lire(QStringLiteral("SymboleDecimal"), QStringLiteral(".")));
    FDateSeparator->SetEditValue(lire(QStringLiteral("DateSeparator"), QStringLiteral("/")));
    FTimeSeparator->SetEditValue(lire(QStringLiteral("TimeSeparator"), QStringLiteral(":")));
    FSeparateurListe->SetEditValue(lire(QStringLiteral("SeparateurList"), QStringLiteral(";")));
    if (ouverte)
        reg.CloseKey();
}

// Does nothing while the code itself sets the symbol. When the user types "€" over "DA" with item
// 3 chosen, "100 DA" becomes "100 €" and item 3 stays chosen.
void TFrKvFicheFormatSetting::SymbolMonetairePropertiesEditValueChanged() {
    if (flgDataChg())
        return;
    RemplirFormats(FSymbolMonetaire->text(), FCurrencyFormat->ItemIndex());
}

bool TFrKvFicheFormatSetting::SauverFiche() {
    const int region = FLocalNames->ItemIndex();
    if (region < 0 || region >= Flocnames.size())
        throw Exception(QStringLiteral("Vous devez choisir une région"));
    const QString symbole = FSymbolMonetaire->text();
    if (symbole.isEmpty())
        throw Exception(QStringLiteral("Le symbole monétaire ne peut pas être vide"));
    // The separators are trimmed before the tests, so one made of spaces counts as empty.
    const QString liste = FSeparateurListe->text().trimmed();
    const QString decimal = FSymbolDecimal->text().trimmed();
    const QString date = FDateSeparator->text().trimmed();
    const QString heure = FTimeSeparator->text().trimmed();
    if (liste.isEmpty())
        throw Exception(QStringLiteral("Le séparateur de liste ne peut pas être vide"));
    if (decimal.isEmpty())
        throw Exception(QStringLiteral("Le symbole décimal ne peut pas être vide"));
    if (date.isEmpty())
        throw Exception(QStringLiteral("Le symbole date séparateur ne peut pas être vide"));
    if (heure.isEmpty())
        throw Exception(QStringLiteral("Le symbole heure séparateur ne peut pas être vide"));
    // After the trim, ";" passes, while "::" fails on its length and "a" or "1" on its kind.
    for (const QString &s : {liste, decimal, date, heure})
        if (!SeparateurValideFormats(s))
            throw Exception(
                QStringLiteral("Un séparateur doit être un seul caractère, ni lettre ni chiffre"));
    // The list separator divides the fields of exported csv files: with a comma for both, 1,5
    // would read as two fields.
    if (decimal == liste)
        throw Exception(QStringLiteral("Le symbole décimal doit être différent du séparateur de liste"));
    // The thousands separator is not edited on this page; it comes from the chosen region. The
    // index was checked at the top of the method, so at(region) is within the list.
    if (decimal.at(0) == FormatsDeLocale(LocaleConnue(Flocnames.at(region))).ThousandSeparator)
        throw Exception(
            QStringLiteral("Le symbole décimal doit être différent du séparateur de milliers de la région"));

    TRegistry reg;
    if (!reg.OpenKey(CleFormatsRegionaux, true))
        throw Exception(QStringLiteral("Impossible d'écrire les formats régionaux."));
    // The value names must stay those LireFormats asks for, including "SeparateurList" without its
    // final e; a name changed on one side alone would make the reading fall back to its default.
    reg.WriteString(QStringLiteral("LocalName"), Flocnames.at(region));
    reg.WriteString(QStringLiteral("SymboleMonetaire"), symbole);
    // With no position chosen the index is -1, and 0 is stored: the symbol before the amount,
    // without a space.
    reg.WriteInteger(QStringLiteral("CurrencyFormat"), std::max(0, FCurrencyFormat->ItemIndex()));
    reg.WriteString(QStringLiteral("SeparateurList"), liste.left(1));
    reg.WriteString(QStringLiteral("SymboleDecimal"), decimal.left(1));
    reg.WriteString(QStringLiteral("DateSeparator"), date.left(1));
    reg.WriteString(QStringLiteral("TimeSeparator"), heure.left(1));
    reg.CloseKey();
    SetModifiedByUser(false);
    // Reloaded after the values are written and the key is closed, so the new formats are the ones
    // read. Without a Datafact the values are saved all the same.
    if (Datafact)
        Datafact->loadFormatSetting();
    return true;
}

QString TFrKvFicheFormatSetting::GetTitleNode() {
    return QStringLiteral("Réglage format régional");
}

namespace {
const TInscription gInscriptionFormatSetting([] {
    InscrirePage(PageClasseOf<TFrKvFicheFormatSetting>(), TSD_FORMATSETTINGS);
});
} // namespace
