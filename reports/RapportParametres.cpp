/*
 * Builds one input per model parameter inside a layout group and keeps each typed value in a
 * record of FParams. Ajouter settles the starting text, adds the record, then calls the creator
 * that suits the category's typeProc; the creator makes the editor, sets the first value and
 * installs a change handler. Handlers find their record through the index in the widget's "tag"
 * property, so records keep their position until Vider drops them all. While FRemplissage is above
 * zero the handlers ignore changes, which separates filling by code from editing by the user. The
 * stored values are then read as report variables, SQL literals or texts.
 */
#include "reports/RapportParametres.h"

#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgSql.h"
#include "data/KvPgText.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PropertiesStore.h"
#include "platform/FormatFloat.h"
#include "platform/FormatSettings.h"
#include "platform/editors/DateTimeEdit.h"
#include "platform/editors/Editors.h"
#include "platform/layout/LayoutControl.h"
#include "platform/report/ReportModel.h"

#include <QtCore/QDateTime>
#include <QtWidgets/QLabel>
#include <cmath>

namespace {

// 23:59:59 as a fraction of a day, 86399 / 86400. Added to a whole date it gives the last second
// of that day.
const TDateTime FinDeJournee = (23 * 3600 + 59 * 60 + 59) / 86400.0;

// Shared by all parameter sets and never reset, so the item names keep rising (ItmParamRap1,
// ItmParamRap2) even after Vider.
int CompteurItemsParam = 0;

// The test is case-sensitive and relies on Ajouter storing names in upper case: DATEFIN matches,
// FINDATE does not.
bool EstFin(const QString &ANom) {
    return ANom.endsWith(QLatin1String("FIN"));
}

// A TDateTime counts days, with the time as its fraction. Midnight therefore looks the same as a
// date without a time, and an end date at 00:00 is also moved to the end of its day.
bool SansHeure(TDateTime ADate) {
    return std::floor(ADate) == ADate;
}

// A zero is a value here; only an invalid or null variant and an empty text count as empty.
bool EstVide(const QVariant &AValeur) {
    return !AValeur.isValid() || AValeur.isNull() ||
           (AValeur.typeId() == QMetaType::QString && AValeur.toString().isEmpty());
}

bool LireDate(const QString &ATexte, TDateTime &ADate) {
    const QString t = ATexte.trimmed();
    if (t.isEmpty())
        return false;
    // GetValStr writes dates like 2024-03-31T23:59:59, so the ISO forms are tried before the
    // looser reading below and a stored value comes back unchanged.
    QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!iso.isValid())
        iso = QDateTime::fromString(t, Qt::ISODate);
    if (iso.isValid()) {
        ADate = DateTime::FromQDateTime(iso);
        return true;
    }
    return PgText::TryStrToDateTime(t, ADate);
}

struct TColonneGrille {
    const char *champ;
    const char *titre;
    int largeur;
};

} // namespace

// Reads in base 10: "12" gives the integer 12, while "A12" or a number beyond 64 bits stays text.
// ValeurSql depends on this, as it writes integers bare and texts in quotes.
QVariant ValeurDeCode(const QString &ACode) {
    if (ACode.isEmpty())
        return QVariant();
    bool ok = false;
    const qlonglong n = ACode.toLongLong(&ok);
    if (ok)
        return QVariant(n);
    return QVariant(ACode);
}

TRapportParametres::TRapportParametres(TLayoutGroup *AGroupe, QObject *AOwner,
                                       Tkv7PropertiesStore *APropStore, const QString &AFilterScope,
                                       const QStringList *AImposedFilters)
    : FGroupe(AGroupe), FOwner(AOwner), FPropStore(APropStore), FFilterScope(AFilterScope) {
    // The list is copied, so the caller's need not outlive the constructor.
    if (AImposedFilters) {
        FImposedFilters = *AImposedFilters;
        FAvecImposes = true;
    }
}

// The inputs are left in the group, and their handlers hold this object: call Vider first when the
// group lives on.
TRapportParametres::~TRapportParametres() = default;

// Without a filter scope the input starts from the model's own Valeur. With one, that text is
// dropped in favour of the stored filter, which an imposed line overrides in turn.
void TRapportParametres::Ajouter(const TDataParamRap &AParam) {
    QString depart = AParam.Valeur;
    const QString nom = AParam.Param.trimmed().toUpper();
    if (!FFilterScope.isEmpty()) {
        depart = FPropStore ? FPropStore->GetDico(FFilterScope, nom).toString() : QString();
        if (FAvecImposes) {
            for (const QString &ligne : FImposedFilters) {
                // Only the first '=' splits, so "CODE=A=B" imposes "A=B", and "CODE=" imposes an
                // empty text over the stored filter. A line without a name before the sign is
                // ignored, and the first matching line wins.
                const qsizetype eq = ligne.indexOf(QLatin1Char('='));
                if (eq > 0 && ligne.left(eq).trimmed().compare(nom, Qt::CaseInsensitive) == 0) {
                    depart = ligne.mid(eq + 1);
                    break;
                }
            }
        }
    }
    TParamSaisi p;
    p.Name = nom;
    p.TypeParam = AParam.TypeParam;
    p.Cat = TrouverCategorieParam(AParam.TypeParam);
    if (p.Cat && !p.Cat->TitreParam.isEmpty()) {
        // Two parameters of one category share a base title, and sharing the report variable would
        // mix their captions. The second gets the base followed by 1, the third by 2, compared
        // without regard to case.
        const QString base = p.Cat->TitreParam;
        QString candidat = base;
        for (int n = 1;; ++n) {
            bool pris = false;
            for (const TParamSaisi &autre : FParams)
                pris = pris || autre.TitreParam.compare(candidat, Qt::CaseInsensitive) == 0;
            if (!pris)
                break;
            candidat = base + QString::number(n);
        }
        p.TitreParam = candidat;
    }
    const QString legende = AParam.Titre.isEmpty() ? AParam.Param : AParam.Titre;
    p.Item = FGroupe->AddItem(QStringLiteral("ItmParamRap%1").arg(++CompteurItemsParam), nullptr, legende);
    p.Item->SetAlignHorz(ahClient);
    // The record enters the vector before its editor exists, because the creators tag the editor
    // with its index and write into the record in place.
    FParams.push_back(p);
    const int index = int(FParams.size()) - 1;
    TParamSaisi &e = FParams.back();
    // A counter rather than a flag, so that fills can nest. The catch below lowers it again when a
    // creator throws, for instance on a failing query; otherwise the handlers would stay mute for
    // good.
    ++FRemplissage;
    try {
        // A type without a category gets a notice instead of an input, and its value stays null.
        if (!e.Cat) {
            CreerAvis(e);
        } else {
            switch (e.Cat->typeProc) {
            case TP_StdNumeric:
                CreerSaisieNombre(e, index, depart);
                break;
            case TP_StdDate:
                CreerSaisieDate(e, index, depart);
                break;
            case TP_StdString:
                CreerSaisieTexte(e, index, depart);
                break;
            case TP_ComboItem:
            case TP_ComboSql:
                // A drop-down with neither a query nor fixed values has nothing to offer, so it
                // gets the notice too.
                if (e.Cat->Sql.isEmpty() && e.Cat->Valeurs.isEmpty())
                    CreerAvis(e);
                else
                    CreerListe(e, index, depart);
                break;
            case TP_Liste:
                CreerGrille(e, index, depart);
                break;
            }
        }
    } catch (...) {
        --FRemplissage;
        throw;
    }
    --FRemplissage;
}

void TRapportParametres::AjouterTout(const std::vector<TDataParamRap> &AParams) {
    for (const TDataParamRap &p : AParams)
        Ajouter(p);
}

void TRapportParametres::Vider() {
    // Goes backwards and deletes each editor before the layout item that shows it. Both are
    // QPointers, so a widget already destroyed elsewhere reads as null and its delete does
    // nothing.
    for (auto it = FParams.rbegin(); it != FParams.rend(); ++it) {
        delete it->Editeur.data();
        delete it->Item.data();
    }
    FParams.clear();
}

void TRapportParametres::CreerSaisieNombre(TParamSaisi &AP, int AIndex, const QString &ATexte) {
    auto *ed = new TKvCalcEdit(FGroupe->Body());
    ed->setProperty("tag", AIndex);
    // In a filter, an empty text means no restriction and stays null. Otherwise an empty text
    // starts at 0, as does an unreadable one in both cases.
    if (!FFilterScope.isEmpty() && ATexte.isEmpty()) {
        AP.Value = QVariant();
    } else {
        double v = 0;
        if (!TryStrToFloat(ATexte, v))
            v = 0;
        AP.Value = v;
    }
    static_cast<TCustomEdit *>(ed)->SetEditValue(AP.Value);
    // The handler looks its record up again at each change instead of capturing AP: a later
    // Ajouter can make the vector move its records, which would leave a captured reference
    // dangling.
    static_cast<TCustomEdit *>(ed)->OnEditValueChanged = [this, ed](QObject *) {
        if (FRemplissage > 0)
            return;
        TParamSaisi &p = FParams.at(size_t(ed->property("tag").toInt()));
        const QVariant v = static_cast<TCustomEdit *>(ed)->EditValue();
        p.Value = EstVide(v) ? QVariant() : QVariant(v.toDouble());
        Changer();
    };
    AP.Editeur = ed;
    AP.Item->SetControl(ed);
}

void TRapportParametres::CreerSaisieDate(TParamSaisi &AP, int AIndex, const QString &ATexte) {
    auto *ed = new TKvDateTimeEdit(FGroupe->Body());
    ed->setProperty("tag", AIndex);
    // The hint shows while the editor is empty, which stands for an open bound: the value is then
    // null.
    ed->SetTextHint(QStringLiteral("Ouverte"));
    TDateTime d = 0;
    if (LireDate(ATexte, d)) {
        // An end bound given as a bare date must take in its whole day: DATEFIN at 2024-03-31
        // becomes 2024-03-31 23:59:59.
        if (EstFin(AP.Name) && SansHeure(d))
            d += FinDeJournee;
        // The record holds a QDateTime while the editor works with the day count; the handler
        // below makes the same conversion.
        AP.Value = DateTime::ToQDateTime(d);
        ed->SetEditValue(d);
    } else {
        AP.Value = QVariant();
        ed->SetEditValue(QVariant());
    }
    ed->OnEditValueChanged = [this, ed](QObject *) {
        if (FRemplissage > 0)
            return;
        TParamSaisi &p = FParams.at(size_t(ed->property("tag").toInt()));
        const QVariant v = ed->EditValue();
        if (EstVide(v)) {
            p.Value = QVariant();
        } else {
            TDateTime d = v.toDouble();
            if (EstFin(p.Name) && SansHeure(d)) {
                d += FinDeJournee;
                ++FRemplissage; // the editor shows the end of the day without a second change
                ed->SetEditValue(d);
                --FRemplissage;
            }
            p.Value = DateTime::ToQDateTime(d);
        }
        Changer();
    };
    AP.Editeur = ed;
    AP.Item->SetControl(ed);
}

void TRapportParametres::CreerSaisieTexte(TParamSaisi &AP, int AIndex, const QString &ATexte) {
    auto *ed = new TKvTextEdit(FGroupe->Body());
    ed->setProperty("tag", AIndex);
    // An empty text is null in a filter but an empty string otherwise. Only readers of the raw
    // value, such as TrouverValeur, see the difference, since EstVide treats both alike.
    AP.Value = (!FFilterScope.isEmpty() && ATexte.isEmpty()) ? QVariant() : QVariant(ATexte);
    ed->SetEditValue(ATexte);
    // What the user types (a text set by code is not the user's change).
    QObject::connect(ed, &QLineEdit::textEdited, ed, [this, ed](const QString &t) {
        if (FRemplissage > 0)
            return;
        TParamSaisi &p = FParams.at(size_t(ed->property("tag").toInt()));
        p.Value = (!FFilterScope.isEmpty() && t.isEmpty()) ? QVariant() : QVariant(t);
        Changer();
    });
    AP.Editeur = ed;
    AP.Item->SetControl(ed);
}

// AP.Codes and the entries of the combo box are filled in step, entry i having the code Codes[i].
// Adding to one without the other would shift the codes of the entries that follow.
void TRapportParametres::CreerListe(TParamSaisi &AP, int AIndex, const QString &ATexte) {
    auto *cb = new TKvComboBox(FGroupe->Body());
    cb->setProperty("tag", AIndex);
    cb->setEditable(false);
    cb->setMaxVisibleItems(20);
    cb->setToolTip(AP.Cat->titre);
    AP.Editeur = cb;
    AP.Item->SetControl(cb);
    cb->BeginUpdate();
    if (!AP.Cat->Sql.isEmpty()) {
        auto q = TKvPgSql::CreateRead(AP.Cat->Sql, true);
        q->Execute();
        // The category's query has to return the columns CODE and NOM.
        const int code = q->IndexByName(QStringLiteral("CODE"));
        const int nom = q->IndexByName(QStringLiteral("NOM"));
        for (; !q->Eof(); q->Next()) {
            AP.Codes << q->AsString(code);
            cb->AddItem(q->AsString(nom));
        }
    } else {
        // Fixed values are written like "A=First|B=Second", giving code A with caption First. An
        // element without '=' serves as both code and caption.
        for (const QString &element : AP.Cat->Valeurs.split(QLatin1Char('|'))) {
            const qsizetype eq = element.indexOf(QLatin1Char('='));
            AP.Codes << (eq < 0 ? element : element.left(eq));
            cb->AddItem(eq < 0 ? element : element.mid(eq + 1));
        }
    }
    // The entry for no filter has an empty code, which ValeurDeCode turns into null. An empty
    // starting text also finds it in the search below.
    if (!FFilterScope.isEmpty()) {
        AP.Codes << QString();
        cb->AddItem(QStringLiteral("Tous / Aucun filtre"));
    }
    int choix = -1;
    for (qsizetype i = 0; i < AP.Codes.size(); ++i) {
        if (AP.Codes[i].compare(ATexte, Qt::CaseInsensitive) == 0) {
            choix = int(i);
            break;
        }
    }
    // A model parameter falls back to the first entry when its text matches no code. A filter does
    // not: a stored code that has since disappeared leaves the list unselected and the value null,
    // rather than filtering on another entry.
    if (choix < 0 && FFilterScope.isEmpty() && !AP.Codes.isEmpty())
        choix = 0;
    cb->SetItemIndex(choix);
    cb->EndUpdate();
    // The handler is connected only further down, so the selection made above has not reached the
    // record and is copied here.
    if (choix >= 0) {
        AP.Value = ValeurDeCode(AP.Codes[choix]);
        AP.TitreValue = cb->ItemText(choix);
    }
    QObject::connect(cb, &QComboBox::currentIndexChanged, cb, [this, cb](int AChoix) {
        if (FRemplissage > 0)
            return;
        TParamSaisi &p = FParams.at(size_t(cb->property("tag").toInt()));
        // The index is -1 when nothing is selected, and must not be used on Codes.
        if (AChoix < 0 || AChoix >= p.Codes.size()) {
            p.Value = QVariant();
            p.TitreValue.clear();
        } else {
            p.Value = ValeurDeCode(p.Codes[AChoix]);
            p.TitreValue = cb->ItemText(AChoix);
        }
        Changer();
    });
}

void TRapportParametres::CreerGrille(TParamSaisi &AP, int AIndex, const QString &ATexte) {
    auto *cg = new Tkv7ComboGrid(FGroupe->Body());
    cg->setObjectName(QStringLiteral("cgParam%1").arg(AP.Name));
    cg->setProperty("tag", AIndex);
    Tkv7CustomComboGridProperties &pr = cg->Properties();
    pr.SetDatabase(GetFactDatabase());
    pr.SetKvPropStore(FPropStore);
    // The key CODE becomes the parameter's value, while NOM is the caption shown and handed to the
    // report.
    pr.KeyField = QStringLiteral("CODE");
    pr.EditField = QStringLiteral("NOM");
    pr.SetButtonClear(true);
    pr.SetButtonAddElem(false);
    pr.SQL = QStringList{AP.Cat->Sql};
    static const TColonneGrille articles[] = {{"CODEARTICLE", "Code", 120},
                                              {"NOM", "Désignation", 300},
                                              {"REFERENCE", "Référence", 120},
                                              {"CATEGORIE", "Catégorie", 150}};
    static const TColonneGrille tiers[] = {{"CODECLIENT", "Code", 120},
                                           {"NOM", "Raison sociale", 300},
                                           {"ADRESSE", "Adresse", 200},
                                           {"CATEGORIE", "Catégorie", 150}};
    static const TColonneGrille documents[] = {{"CATEGORIE", "Catégorie", 150},
                                               {"NOM", "Numéro", 120},
                                               {"DATEFACT", "Date", 120},
                                               {"RAISONSOCIALE", "Tiers", 250}};
    static const TColonneGrille comptes[] = {{"CPNUMERO", "Compte", 120}, {"NOM", "Libellé", 300}};
    auto colonnes = [&pr](const TColonneGrille *ACols, size_t ANombre) {
        for (size_t i = 0; i < ANombre; ++i) {
            TGridColItem &c = pr.GridCols.Add();
            c.Name = QString::fromLatin1(ACols[i].champ);
            // Captions carry accents and are decoded as UTF-8; the field names are plain ASCII,
            // for which Latin-1 is enough.
            c.Title = QString::fromUtf8(ACols[i].titre);
            c.Width = ACols[i].largeur;
            c.Visible = true;
        }
    };
    // Four types have their own column set; the others show the single column NOM under the
    // category's title.
    switch (AP.TypeParam) {
    case 24:
        colonnes(articles, std::size(articles));
        break;
    case 35:
        colonnes(tiers, std::size(tiers));
        break;
    case 48:
        colonnes(documents, std::size(documents));
        break;
    case 67:
        colonnes(comptes, std::size(comptes));
        break;
    default: {
        TGridColItem &c = pr.GridCols.Add();
        c.Name = QStringLiteral("NOM");
        c.Title = AP.Cat->titre;
        c.Width = 300;
        c.Visible = true;
    }
    }
    AP.Editeur = cg;
    AP.Item->SetControl(cg);
    // The category's query is wrapped as a subquery to fetch the caption of one key, so it must be
    // a complete SELECT that can stand between parentheses. A key it does not return keeps its
    // value, with an empty caption.
    if (!ATexte.isEmpty()) {
        AP.Value = ValeurDeCode(ATexte);
        // The caption the editor will show once the key is applied.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT s.NOM FROM (%1) s WHERE s.CODE = :code").arg(AP.Cat->Sql), true);
        q->ParamByName(QStringLiteral("code"))->SetAsString(ATexte);
        q->Execute();
        AP.TitreValue = q->Eof() ? QString() : q->AsString(0);
        cg->SetKeyFieldValue(ATexte);
    }
    cg->OnEditValueChanged = [this, cg](QObject *) {
        if (FRemplissage > 0)
            return;
        TParamSaisi &p = FParams.at(size_t(cg->property("tag").toInt()));
        const QVariant cle = cg->KeyFieldValue();
        // Passing through text and ValeurDeCode gives the key the same type as the starting value,
        // so the comparison below is like with like.
        const QVariant v = EstVide(cle) ? QVariant() : ValeurDeCode(cle.toString());
        const QString titre = cg->Text();
        // Covers a starting key that the editor applies once the fill is over, when FRemplissage
        // no longer hides it. The caption was read beforehand for this reason: were it missing,
        // the change would look like the user's.
        if (v == p.Value && titre == p.TitreValue)
            return; // the starting key being applied
        p.Value = v;
        p.TitreValue = titre;
        Changer();
    };
}

// The label takes the editor's place in the record, so Vider frees it like any input. It has no
// handler, and the value never leaves null.
void TRapportParametres::CreerAvis(TParamSaisi &AP) {
    auto *l = new QLabel(QStringLiteral("Type de paramètre non disponible dans VELMOR7"), FGroupe->Body());
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    l->setAutoFillBackground(false);
    l->setAttribute(Qt::WA_TranslucentBackground);
    AP.Editeur = l;
    AP.Item->SetControl(l);
}

// Handlers call this last, once the record is up to date, so a listener can read the new value. A
// listener must not call Vider directly, as that would delete the editor whose change is still
// being raised.
void TRapportParametres::Changer() {
    if (OnChange)
        OnChange(this);
}

// True with a null value means the parameter exists but is empty; false means no parameter has
// that name. Among duplicates the first one added answers.
bool TRapportParametres::TrouverValeur(const QString &AName, QVariant &AValeur) const {
    for (const TParamSaisi &p : FParams) {
        if (p.Name.compare(AName, Qt::CaseInsensitive) == 0) {
            AValeur = p.Value;
            return true;
        }
    }
    AValeur = QVariant();
    return false;
}

QString TRapportParametres::GetValStr(int I) const {
    const TParamSaisi &p = FParams.at(size_t(I));
    if (EstVide(p.Value))
        return QString();
    if (p.Cat && p.Cat->typeProc == TP_StdDate) {
        // The pattern is fixed, so the text does not follow the user's regional date format and
        // LireDate can read it back.
        const TDateTime d = p.Value.typeId() == QMetaType::QDateTime
                                ? DateTime::FromQDateTime(p.Value.toDateTime())
                                : p.Value.toDouble();
        return PgText::FormatDateTimePattern(QStringLiteral("yyyy-mm-dd\"T\"hh:nn:ss"), d);
    }
    // CreerSaisieNombre reads this text back with TryStrToFloat, so both sides must agree on the
    // decimal separator.
    if (p.Cat && p.Cat->typeProc == TP_StdNumeric)
        return FloatToStr(p.Value.toDouble());
    return p.Value.toString();
}

QString TRapportParametres::ValeurSql(int I) const {
    const TParamSaisi &p = FParams.at(size_t(I));
    if (EstVide(p.Value))
        return QStringLiteral("NULL");
    switch (p.Value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // QString::number writes a point as decimal separator whatever the locale, as SQL expects.
        // Fifteen digits hide binary rounding: 0.1 + 0.2 is written 0.3.
        return QString::number(p.Value.toDouble(), 'g', 15);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(p.Value.toLongLong());
    default:
        break;
    }
    // Dates and texts become quoted literals with inner quotes doubled: L'Orme gives 'L''Orme',
    // and a date gives '2024-03-31T23:59:59'.
    QString t = GetValStr(I);
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

void TRapportParametres::AppliquerAuRapport(TRptReport &AReport) const {
    // Caption variables are emptied first because the loop below appends to what it finds; a
    // second run on the same report would otherwise repeat the captions.
    for (const TParamSaisi &p : FParams) {
        if (!p.TitreParam.isEmpty())
            AReport.SetVariable(p.TitreParam, QString());
    }
    for (int i = 0; i < Count(); ++i) {
        const TParamSaisi &p = FParams[size_t(i)];
        // The report prints its variables as they stand: a date is written the way the user reads
        // dates (regional short date, the time when not midnight); the report's date parameters
        // read that form back.
        if (p.Cat && p.Cat->typeProc == TP_StdDate && !EstVide(p.Value)) {
            const TDateTime d = p.Value.typeId() == QMetaType::QDateTime
                                    ? DateTime::FromQDateTime(p.Value.toDateTime())
                                    : p.Value.toDouble();
            AReport.SetVariable(p.Name, PgText::DateTimeToStr(d));
        } else {
            AReport.SetVariable(p.Name, GetValStr(i));
        }
        if (p.TitreParam.isEmpty())
            continue;
        // The variable can already be filled when a parameter bears the same name as the title.
        // With a value of 12 and the caption Nord it then becomes "12-Nord".
        const QString actuel = AReport.Variable(p.TitreParam);
        AReport.SetVariable(p.TitreParam,
                            actuel.isEmpty() ? p.TitreValue : actuel + QLatin1Char('-') + p.TitreValue);
    }
}

void TRapportParametres::ValeursSaisies(QStringList &ANoms, QStringList &AValeurs) const {
    ANoms.clear();
    AValeurs.clear();
    for (int i = 0; i < Count(); ++i) {
        // Parameters without a category were never editable, so they are left out and the caller
        // gets no empty text for them. The two lists stay in step, one value per name.
        if (!FParams[size_t(i)].Cat)
            continue;
        ANoms << FParams[size_t(i)].Name;
        AValeurs << GetValStr(i);
    }
}

void TRapportParametres::SaveWindowFilters() const {
    if (FFilterScope.isEmpty() || !FPropStore)
        return;
    // Empty values are written too, so a filter the user cleared does not come back. Scope and
    // name are the keys that Ajouter reads.
    for (int i = 0; i < Count(); ++i)
        FPropStore->SetDico(FFilterScope, FParams[size_t(i)].Name, GetValStr(i));
}
