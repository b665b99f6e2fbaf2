/*
 * Decides from a field's name, caption and format whether it holds a rate, a year, a percentage, a
 * quantity or an amount, and gives grid columns, summaries and edit controls the matching number
 * format. The grid functions strip currency symbols from existing formats, while the walk over a
 * form's controls applies one currency format built from the locale settings. A second path
 * formats numbers held as text digit by digit, without converting them to floating point. Text
 * columns use it through one shared helper object, whose address also marks the display handlers
 * installed here.
 */
#include "kit/Kv7NumberFormats.h"

#include "kit/Kv7EditMontant.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/FormatFloat.h"
#include "platform/editors/NumberEdit.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"

#include <QtCore/QObject>
#include <cmath>

namespace {

// Matched anywhere in the normalised field name and tried before the quantity stems, so a new
// entry here can turn a column that was a quantity into an amount. Short stems reach far: NET also
// matches inside CABINET.
const char *const MoneyStems[] = {
    "VAL",   "COUT",    "PRIX",   "PUA",    "PUV",    "PU_",     "CU_",     "CUA",    "CUMP",     "MONTANT",
    "TTC",   "TVA",     "TAXE",   "TIMBRE", "REMISE", "SOLDE",   "DEBIT",   "CREDIT", "MARGE",    "VENTE",
    "ACHAT", "CAHT",    "CHARGE", "CHARE",  "D3",     "TRANSIT", "DEVISE",  "THT",    "MONAIE",   "MONNAIE",
    "PAYE",  "SALAIRE", "PANIER", "BRUT",   "COTIS",  "IMPOS",   "RETENUE", "NET",    "PATRONAL", "GAIN",
    "BASE",  "ACOMPTE", "REGLE",  "BORNE",  "ECART",  "GPS"};
const char *const QuantityStems[] = {"QUANT",    "QUT",        "QTE",     "QT_",    "QTCOMM",    "QTRESERV",
                                     "QANT",     "QUNT",       "QCOM",    "QLIV",   "STOCK",     "STINIT",
                                     "STENTREE", "STSORTIE",   "STFINAL", "STPREV", "CESENTREE", "CESSORTIE",
                                     "MANQUANT", "INVENTAIRE", "POIDS",   "VOLUME", "LONGUEUR",  "LARGEUR",
                                     "HAUTEUR",  "NOMBRE",     "PTAC",    "TARE",   "KILOMETRE", "NBHR",
                                     "NBJOUR",   "JOUREXPIRE", "JOURS_",  "HEURE",  "COMPCOEFF"};
// Compared with the whole name, unlike the stems: SORTIE alone is a quantity, but SORTIE_X is not
// recognised through this list.
const char *const QuantityNames[] = {"ENTREE", "SORTIE", "JOURS", "DUREE", "IDXI", "IDXF"};
const char *const MoneyCaptionWords[] = {"MONTANT", "PRIX", "VAL",   "COUT",  "COÛT",  "SOLDE", "TAXE",
                                         "TVA",     "TTC",  "MARGE", "VENTE", "ACHAT", "REMISE"};
// Matched only at the start of the caption. The space in "ST " matters: "ST INITIAL" matches while
// "STATUT" does not.
const char *const QuantityCaptionPrefixes[] = {
    "QT",      "QUT",     "QUANT",  "STOCK",  "ST ",   "POIDS",  "VOLUME",   "LONGUEUR",
    "LARGEUR", "HAUTEUR", "NOMBRE", "KILOM",  "JOURS", "HEURES", "NB JOURS", "MANQUANT",
    "PTAC",    "TARE",    "ENTR",   "SORTIE", "PRÉVU", "CONSOMM"};
const char *const PercentStems[] = {"MARGEP",  "MARGEBENEF", "RECOUVREMENT",
                                    "TAUBLFA", "TAUREGL",    "COMMISTAUX"};
// Whole object names, in capitals, of the calculators that show an amount. Any other calculator
// keeps its formats in the walk over the controls.
const char *const AmountCalcNames[] = {
    "SOLDEPRECEDANT", "SOLDEFINAL", "SOLDEMAX",      "TOTALHTR",          "TOTALMAGEBENF", "MONTANTTTC",
    "MONTANTPYE",     "MONAIEVRSE", "MONAIERNDU",    "CAISSEREMISETOTAL", "RESTEAPAYER",   "MONTANTDU",
    "D3TVA",          "QUITTTC",    "TOTALTAXECALC", "EDTOTALHT",         "EDTOTALTC",     "EDNETAPAYER"};

// Upper case of the ASCII letters only: accented letters stay as they are.
QString AsciiUpper(const QString &s) {
    QString out = s;
    for (QChar &c : out)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return out;
}

QString Norm(const QString &s) {
    return AsciiUpper(s.trimmed());
}

// The words go through fromUtf8 because some of the lists contain accented letters.
template <size_t N> bool ContainsAny(const QString &text, const char *const (&words)[N]) {
    for (const char *w : words)
        if (text.contains(QString::fromUtf8(w)))
            return true;
    return false;
}
template <size_t N> bool EqualsAny(const QString &text, const char *const (&words)[N]) {
    for (const char *w : words)
        if (text == QString::fromUtf8(w))
            return true;
    return false;
}
template <size_t N> bool StartsWithAny(const QString &text, const char *const (&words)[N]) {
    for (const char *w : words)
        if (text.startsWith(QString::fromUtf8(w)))
            return true;
    return false;
}

// Clears the output pointer first, so it is null whenever the result is false: no column, no
// controller, or a view of another type.
bool IsGridColumnOfSqlView(TGridColumn *column, TKv7PgSqlGridView *&view) {
    view = nullptr;
    if (!column || !column->Controller())
        return false;
    view = dynamic_cast<TKv7PgSqlGridView *>(column->Controller()->OwnerView());
    return view != nullptr;
}

} // namespace

bool EstChampTaux(const QString &name, const QString &caption) {
    const QString n = Norm(name), c = Norm(caption);
    return n.contains(QLatin1String("TAUX")) || c.contains(QLatin1String("(%)")) ||
           c.contains(QLatin1String("TAUX"));
}

// In the name, ANNEE must stand alone or be joined by an underscore, as in ANNEE_PAIE; in the
// caption it may appear anywhere.
bool EstChampAnnee(const QString &name, const QString &caption) {
    const QString n = Norm(name), c = Norm(caption);
    return n == QLatin1String("ANNEE") || n.contains(QLatin1String("_ANNEE")) ||
           n.contains(QLatin1String("ANNEE_")) || c.contains(QStringLiteral("ANNÉE")) ||
           c.contains(QLatin1String("ANNEE"));
}

// A percent sign in the format or caption is enough, whatever the name. The name stems catch
// columns that carry no sign.
bool EstChampPourcentage(const QString &name, const QString &caption, const QString &format) {
    return format.contains(QLatin1Char('%')) || Norm(caption).contains(QLatin1Char('%')) ||
           ContainsAny(Norm(name), PercentStems);
}

// The order of the tests settles the conflicts. The name is judged before the caption, and money
// before quantity: QTE_VENTE contains VENTE, so it is not a quantity although QTE is a quantity
// stem. The caption is consulted only when the name matches no list.
bool EstChampQuantite(const QString &name, const QString &caption) {
    const QString n = Norm(name), c = Norm(caption);
    if (n.contains(QLatin1String("LATITUDE")) || n.contains(QLatin1String("LONGITUDE")) ||
        n.contains(QLatin1String("TAUX")))
        return false;
    // This caption mark wins over the money stems but not over the exclusions above.
    if (c.contains(QLatin1String("(J)")))
        return true;
    if (ContainsAny(n, MoneyStems))
        return false;
    if (EqualsAny(n, QuantityNames) || ContainsAny(n, QuantityStems))
        return true;
    if (c.isEmpty())
        return false;
    // Money words win in captions too: "Stock (valeur)" starts with STOCK but contains VAL, so it
    // is refused.
    if (ContainsAny(c, MoneyCaptionWords))
        return false;
    return StartsWithAny(c, QuantityCaptionPrefixes);
}

bool EstCalculMontant(const TCalcEdit *edit) {
    if (!edit || edit->DisplayFormat().contains(QLatin1Char('%')))
        return false;
    return EqualsAny(AsciiUpper(edit->objectName()), AmountCalcNames);
}

QString FormatEntierColonne(const QString &name, const QString &caption) {
    return QString::fromLatin1(EstChampAnnee(name, caption) ? Kv7Formats::Annee : Kv7Formats::Entier);
}

// The rate test comes first, so a column named QTE with the caption "Taux" gets the rate format.
// An amount is the fallback for whatever is not recognised.
QString FormatFlottantColonne(const QString &name, const QString &caption) {
    if (EstChampTaux(name, caption))
        return QString::fromLatin1(Kv7Formats::Taux);
    if (EstChampQuantite(name, caption))
        return QString::fromLatin1(Kv7Formats::Quantite);
    return QString::fromLatin1(Kv7Formats::Montant);
}

// Currency columns are classified and get a new format throughout, whereas calculator columns only
// lose their currency symbol. Columns with another editor kind are left alone. An empty name
// stands for the column's own.
void AppliquerFormatColonne(TGridColumn *column, const QString &name) {
    if (!column)
        return;
    const QString n = name.isEmpty() ? column->Name() : name;
    TGridEditProperties &p = column->Properties();
    if (column->EditorKind() == TGridEditorKind::Currency) {
        const QString f0 = RetirerSymboleMonetaire(p.DisplayFormat);
        QString nf;
        // A percentage column keeps its own format once the symbol is gone; the standard one only
        // fills an empty format.
        if (EstChampPourcentage(n, column->Caption(), f0))
            nf = f0.isEmpty() ? QString::fromLatin1(Kv7Formats::Pourcentage) : f0;
        else if (EstChampQuantite(n, column->Caption()))
            nf = QString::fromLatin1(Kv7Formats::Quantite);
        else
            nf = QString::fromLatin1(Kv7Formats::Montant);
        p.EditFormat.clear();
        p.UseDisplayFormatWhenEditing = false;
        column->SetDisplayFormat(nf);
        // A count gives a number of rows, not a sum of the column's values, so its footer keeps
        // its own format.
        if (column->FooterKind() != TGridSummaryKind::Count)
            column->SetFooterFormat(nf);
        if (column->GroupFooterKind() != TGridSummaryKind::Count)
            column->SetGroupFooterFormat(nf);
        column->SetGroupFormat(nf);
    } else if (column->EditorKind() == TGridEditorKind::Calc) {
        const QString d = RetirerSymboleMonetaire(p.DisplayFormat);
        if (d != p.DisplayFormat)
            column->SetDisplayFormat(d);
        const QString e = RetirerSymboleMonetaire(p.EditFormat);
        if (e != p.EditFormat)
            p.EditFormat = e;
    }
}

// Counts are skipped. An item whose format is empty, or becomes so once the symbol is stripped,
// borrows its column's display format; " €" becomes empty and is replaced this way.
void AppliquerFormatsResumes(std::vector<TGridSummaryItem> &items) {
    for (TGridSummaryItem &item : items) {
        if (item.Kind == TGridSummaryKind::Count)
            continue;
        const QString f = RetirerSymboleMonetaire(item.Format);
        if (f != item.Format)
            item.Format = f;
        if (item.Format.isEmpty() && item.Column) {
            if (item.Column->EditorKind() == TGridEditorKind::Currency)
                item.Format = item.Column->DisplayFormat();
            else if (item.Column->EditorKind() == TGridEditorKind::Calc &&
                     !item.Column->DisplayFormat().isEmpty())
                item.Format = item.Column->DisplayFormat();
        }
    }
}

void AppliquerFormatsVue(TGridTableView *view) {
    if (!view)
        return;
    // The columns come before the summaries, because an empty summary format is filled from the
    // column's display format, which has to be final by then.
    for (int i = 0; i < view->ColumnCount(); ++i)
        AppliquerFormatColonne(view->Columns(i));
    AppliquerFormatsResumes(view->DataController()->FooterSummaryItems());
    AppliquerFormatsResumes(view->DataController()->DefaultGroupSummaryItems());
}

// Shows a text column as right-aligned numbers. A mode above 0 asks for at least two decimals, and
// 0 or less for none; the stored text is not changed here.
void AppliquerFormatNombreColonne(TGridColumn *column, int mode) {
    if (!column)
        return;
    TKv7PgSqlGridView *view = nullptr;
    if (IsGridColumnOfSqlView(column, view))
        view->RetirerColonneAutoTypee(column);
    if (column->EditorKind() != TGridEditorKind::Text)
        column->SetEditorKind(TGridEditorKind::Text);
    column->SetAlignment(TGridAlign::Right);
    column->SetHeaderAlignment(TGridAlign::Center);
    column->SetFooterAlignment(TGridAlign::Right);
    // The helper is passed as the handler's owner as well, which lets AppliquerFormatTexteColonne
    // recognise the handler and take it off later.
    TKvFormatNombreTexteHelper *h = KvFormatNombreTexteHelper();
    if (mode > 0)
        column->SetOnGetDisplayText(
            [h](TGridColumn *c, int r, QString &t) { h->GetDisplayTextMontant(c, r, t); }, h);
    else
        column->SetOnGetDisplayText(
            [h](TGridColumn *c, int r, QString &t) { h->GetDisplayTextNombre(c, r, t); }, h);
}

void AppliquerFormatTexteColonne(TGridColumn *column) {
    if (!column)
        return;
    TKv7PgSqlGridView *view = nullptr;
    if (IsGridColumnOfSqlView(column, view))
        view->RetirerColonneAutoTypee(column);
    // Only a handler owned by the helper is removed; one installed by other code stays in place.
    if (column->OnGetDisplayTextOwner() == KvFormatNombreTexteHelper())
        column->SetOnGetDisplayText(nullptr);
    if (column->EditorKind() != TGridEditorKind::Text)
        column->SetEditorKind(TGridEditorKind::Text);
    column->SetAlignment(TGridAlign::Left);
    column->SetHeaderAlignment(TGridAlign::Center);
}

// Walks the object tree depth first and formats what it recognises. Edits and calculators end the
// descent, even when they are skipped or keep their formats. A grid view gets OptionsChanged only
// when relayout is set; otherwise it is treated like any other object and its children are
// visited. The format is passed down, so it is built once per walk.
static void WalkFormatsMontants(QObject *root, QObject *node, bool relayout, const QString &f) {
    for (QObject *o : node->children()) {
        const QString upper = AsciiUpper(o->objectName());
        if (auto *cur = dynamic_cast<TCurrencyEdit *>(o)) {
            // Percentages and rates also use currency edits, so a percent sign in the format or
            // one of these words in the object name keeps the currency format away from them.
            if (!cur->DisplayFormat().contains(QLatin1Char('%')) &&
                !upper.contains(QLatin1String("POURCENT")) && !upper.contains(QLatin1String("TAUX")) &&
                !upper.contains(QLatin1String("MARGEBENF"))) {
                cur->SetDisplayFormat(f);
                cur->SetEditFormat(QString());
                cur->SetUseDisplayFormatWhenEditing(false);
                cur->Repaint();
            }
        } else if (auto *m = dynamic_cast<TKv7CustomEditMontant *>(o)) {
            // The control with this name, in upper or lower case, keeps its own formats.
            if (o->objectName().compare(QLatin1String("Totaldevise"), Qt::CaseInsensitive) != 0) {
                m->SetDisplayFormat(f);
                m->SetEditFormat(QStringLiteral("#,0.00"));
                m->SetUseDisplayFormatWhenEditing(false);
                m->Repaint();
            }
        } else if (auto *calc = dynamic_cast<TCalcEdit *>(o); calc && EstCalculMontant(calc)) {
            calc->SetDisplayFormat(f);
            calc->SetEditFormat(QStringLiteral("#,0.00"));
            calc->SetUseDisplayFormatWhenEditing(false);
            calc->Repaint();
        } else if (dynamic_cast<TCalcEdit *>(o)) {
            // a calculator that shows no amount keeps its formats
        } else if (auto *grid = dynamic_cast<TGridTableView *>(o); grid && relayout) {
            grid->OptionsChanged();
        } else if (o != root && !o->children().isEmpty()) {
            WalkFormatsMontants(root, o, relayout, f);
        }
    }
}

void AppliquerFormatsMontants(QObject *root, bool relayout) {
    if (!root)
        return;
    WalkFormatsMontants(root, root, relayout, FormatMonetaire(2));
}

QString RetirerSymboleMonetaire(const QString &format, const TFormatSettings &fs) {
    if (format.isEmpty())
        return format;
    QString f = format;
    const QString s = fs.CurrencyString;
    // With an empty symbol the two spaced forms would be a lone space, and the replacements would
    // remove every space from the format.
    if (!s.isEmpty()) {
        // The forms with a space go first, so "#,0.00 DA" becomes "#,0.00" with no stray space
        // left inside a longer format.
        f.replace(QLatin1Char(' ') + s, QString(), Qt::CaseInsensitive);
        f.replace(s + QLatin1Char(' '), QString(), Qt::CaseInsensitive);
        f.replace(s, QString(), Qt::CaseInsensitive);
    }
    f.replace(QLatin1String(" DA"), QString(), Qt::CaseInsensitive);
    f.replace(QLatin1String(" DZD"), QString(), Qt::CaseInsensitive);
    f.replace(QStringLiteral(" €"), QString());
    f.replace(QStringLiteral("€"), QString());
    f.replace(QLatin1String(" $"), QString());
    f.replace(QLatin1String("$"), QString());
    return f.trimmed();
}

// Builds a positive and a negative section separated by a semicolon. With the symbol DA, two
// decimals, CurrencyFormat 3 and NegCurrFormat 8, the result is #,0.00' DA';-#,0.00' DA'. Zero or
// negative decimals give a pattern without a decimal part, and an empty symbol gives plain number
// sections.
QString FormatMonetaire(int decimals, const TFormatSettings &fs) {
    const QString m =
        decimals < 1 ? QStringLiteral("#,##0") : QStringLiteral("#,0.") + QString(decimals, QLatin1Char('0'));
    const QString s = fs.CurrencyString;
    if (s.isEmpty())
        return m + QStringLiteral(";-") + m;
    // Puts the symbol in single quotes, doubling any quote inside it, so that its characters are
    // read as literal text and not as format characters.
    auto q = [](const QString &x) {
        return QLatin1Char('\'') + QString(x).replace(QLatin1String("'"), QLatin1String("''")) +
               QLatin1Char('\'');
    };
    QString p;
    switch (fs.CurrencyFormat) {
    case 0:
        p = q(s) + m;
        break;
    case 1:
        p = m + q(s);
        break;
    case 2:
        p = q(s + QLatin1Char(' ')) + m;
        break;
    // Covers value 3 and anything out of range: the symbol follows the number after a space.
    default:
        p = m + q(QLatin1Char(' ') + s);
        break;
    }
    // The three quoted forms of the symbol: followed by a space, preceded by a space, and bare.
    // The space sits inside the quotes.
    const QString sp = q(s + QLatin1Char(' ')), ps = q(QLatin1Char(' ') + s), qs = q(s);
    QString n;
    switch (fs.NegCurrFormat) {
    case 0:
        n = QLatin1Char('(') + qs + m + QLatin1Char(')');
        break;
    case 1:
        n = QLatin1Char('-') + qs + m;
        break;
    case 2:
        n = qs + QLatin1Char('-') + m;
        break;
    case 3:
        n = qs + m + QLatin1Char('-');
        break;
    case 4:
        n = QLatin1Char('(') + m + qs + QLatin1Char(')');
        break;
    case 5:
        n = QLatin1Char('-') + m + qs;
        break;
    case 6:
        n = m + QLatin1Char('-') + qs;
        break;
    case 7:
        n = m + qs + QLatin1Char('-');
        break;
    case 8:
        n = QLatin1Char('-') + m + ps;
        break;
    case 9:
        n = QLatin1Char('-') + sp + m;
        break;
    case 10:
        n = m + ps + QLatin1Char('-');
        break;
    case 11:
        n = sp + m + QLatin1Char('-');
        break;
    case 12:
        n = sp + QLatin1Char('-') + m;
        break;
    case 13:
        n = m + QLatin1Char('-') + ps;
        break;
    case 14:
        n = QLatin1Char('(') + sp + m + QLatin1Char(')');
        break;
    case 15:
        n = QLatin1Char('(') + m + ps + QLatin1Char(')');
        break;
    default:
        // An unknown negative layout falls back to a minus sign before the positive pattern.
        n = QLatin1Char('-') + p;
        break;
    }
    return p + QLatin1Char(';') + n;
}

QString FormaterMontant(double value, int decimals, const TFormatSettings &fs) {
    // Tiny remainders of a calculation, and negative zero, become plain zero, so they do not pick
    // up the negative section and show a minus sign.
    if (std::fabs(value) < 1e-12)
        value = 0;
    return FormatFloat(FormatMonetaire(decimals, fs), value, fs);
}

// Works on the characters alone, so long numbers lose no digits and nothing is rounded. With two
// decimals and a space as thousand separator, "-0012345,5" gives -12 345 followed by the decimal
// separator and 50. Empty or blank text gives an empty string; text that is not a plain number
// comes back exactly as received, spaces included.
QString FormaterTexteNombre(const QString &text, int decimals, const TFormatSettings &fs) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t[0] == QLatin1Char('-');
        t = t.mid(1);
    }
    int sep = -1;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
            // A point and a comma both count as the decimal separator, so "1,234" has three
            // decimals. A second one means this is no plain number.
            if (sep >= 0)
                return text;
            sep = i;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return text;
        }
    }
    QString ip = sep < 0 ? t : t.left(sep);
    QString fp = sep < 0 ? QString() : t.mid(sep + 1);
    // Catches a lone sign or separator, such as "-" or ",", which holds no digit.
    if (ip.isEmpty() && fp.isEmpty())
        return text;
    int lead = 0;
    // Stops before the last digit, so "000" is reduced to "0" and not to nothing.
    while (lead < ip.size() - 1 && ip[lead] == QLatin1Char('0'))
        ++lead;
    ip = ip.mid(lead);
    // The integer part is empty for input such as ".5", which is shown with a leading zero.
    if (ip.isEmpty())
        ip = QStringLiteral("0");
    const int d = std::max(decimals, 0);
    // The number of decimals is a minimum: only surplus zeros are cut. With two decimals, "2500"
    // becomes "25" but "239" stays whole, and a shorter part is padded with zeros.
    while (fp.size() > d && fp.endsWith(QLatin1Char('0')))
        fp.chop(1);
    while (fp.size() < d)
        fp += QLatin1Char('0');
    bool fracZero = true;
    for (QChar c : fp)
        fracZero &= c == QLatin1Char('0');
    // Avoids a minus sign before zero: "-0,00" loses it, while "-0,01" keeps it. An empty decimal
    // part counts as zero.
    if (negative && ip == QLatin1String("0") && fracZero)
        negative = false;
    const QChar ts = fs.ThousandSeparator.isNull() ? QLatin1Char(' ') : fs.ThousandSeparator;
    QString grouped;
    for (int i = 0; i < ip.size(); ++i) {
        // A separator goes in wherever the digits left are a multiple of three: 1234567 is split
        // before its second and fifth digits, giving 1 234 567.
        if (i > 0 && (ip.size() - i) % 3 == 0)
            grouped += ts;
        grouped += ip[i];
    }
    QString out = (negative ? QStringLiteral("-") : QString()) + grouped;
    // Without decimals the separator is left out too, so "5,00" shown with none is just 5.
    if (!fp.isEmpty())
        out += fs.DecimalSeparator + fp;
    return out;
}

QString FormaterTexteMontant(const QString &text, int decimals, const TFormatSettings &fs) {
    QString t = FormaterTexteNombre(text, decimals, fs);
    if (t.isEmpty())
        return QString();
    const QString s = fs.CurrencyString;
    if (s.isEmpty())
        return t;
    QString sign;
    // The sign is set aside so that it ends up before the symbol: -5 with CurrencyFormat 2 starts
    // with "-DA 5". NegCurrFormat plays no part here.
    if (t.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        t = t.mid(1);
    }
    switch (fs.CurrencyFormat) {
    case 0:
        return sign + s + t;
    case 1:
        return sign + t + s;
    case 2:
        return sign + s + QLatin1Char(' ') + t;
    default:
        return sign + t + QLatin1Char(' ') + s;
    }
}

// Rewrites the display text in place, with at least two decimals and no currency symbol.
void TKvFormatNombreTexteHelper::GetDisplayTextMontant(TGridColumn *, int, QString &text) {
    text = FormaterTexteNombre(text, 2);
}

// No decimals are required, but those that are not zero remain: "12.50" shows 12 and a 5 after the
// separator.
void TKvFormatNombreTexteHelper::GetDisplayTextNombre(TGridColumn *, int, QString &text) {
    text = FormaterTexteNombre(text, 0);
}

// Created at the first call and kept until the program ends. Every caller gets the same address,
// which the owner comparison in AppliquerFormatTexteColonne depends on.
TKvFormatNombreTexteHelper *KvFormatNombreTexteHelper() {
    static TKvFormatNombreTexteHelper helper;
    return &helper;
}
