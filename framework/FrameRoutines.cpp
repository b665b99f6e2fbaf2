/*
 * Fills combo boxes, bar sub-menus and quantity-unit buttons from PostgreSQL reads, and adds small
 * grid, layout, keyboard and SQL-text helpers. The combo fillers describe their list in a TFilling
 * and hand it to Fill, which loads the items, picks the selection and returns the chosen id; the
 * menu fillers go through RemplirMenu in the same way. Several lists also come in two steps: a
 * Requete function builds the statement, the caller executes it, and an overload takes its rows.
 * Both engines log a std::exception raised while reading and keep what was loaded, whereas direct
 * reads such as RequeteRenvoieLigne let it reach the caller. The fillers also raise existence
 * flags in TInfoStock, which screens can test later.
 */
#include "framework/FrameRoutines.h"
#include "framework/MenuFillers.h"

#include "data/KvCoreTypes.h"
#include "data/KvGroupRights.h"
#include "data/KvPgSql.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/bars/Bars.h"
#include "platform/editors/Editors.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridTableView.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "platform/theme/Theme.h"

#include <QtCore/QMetaProperty>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

namespace {

// Passing 0 as typeoper turns the filter off and lists all categories; another value keeps those
// whose typex is linked to it in typeoperart. The alias NOM matters because Fill reads its rows by
// the column names id and NOM.
const char *const SqlCatArticle =
    "SELECT ca.id, ca.CATEGORIE AS NOM FROM CATARTICLE ca\r\n"
    "WHERE (:typeoper = 0 OR EXISTS (SELECT 1 FROM typeoperart ta WHERE ta.typex = "
    "ca.typex AND ta.typeoper = :typeoper))\r\n"
    "ORDER BY ca.CATEGORIE";
// Same rule for clients, through typeopercli: 0 lists them all. The combo fillers and the menu
// filler share this text, so a change to its columns or parameter reaches both.
const char *const SqlCatCli =
    "SELECT cc.id, cc.CATEGORIE AS NOM FROM CATCLIENT cc\r\n"
    "WHERE (:typeoper = 0 OR EXISTS (SELECT 1 FROM typeopercli tc WHERE tc.typex = cc.typex "
    "AND tc.typeoper = :typeoper))\r\n"
    "ORDER BY cc.CATEGORIE";
const char *const SqlMagasins = "SELECT id, NOM FROM MAGAZIN ORDER BY NOM";
// FLGMARQUE is not displayed; RemplirCatStock reads it for each row into InfoCatstock, so it has
// to stay in the column list.
const char *const SqlCatStock = "SELECT id, CATEGORIE AS NOM, FLGMARQUE FROM CATSTOCK ORDER BY CATEGORIE";
const char *const SqlReglements = "SELECT id, MODEREGLEMENT AS NOM FROM REGLEMENT ORDER BY MODEREGLEMENT";
const char *const SqlRemises = "SELECT id, CATEGORIE AS NOM FROM CATPAYREM ORDER BY CATEGORIE";
// Shared by the one-step and two-step document menus, which therefore list the same rows. An inner
// join drops document types that have no category.
const char *const SqlCategoriesDocuments =
    "SELECT cf.id, cf.categorie AS nom, cf.typex, td.typeopercli, td.typeoperart, td.codecli\r\n"
    "FROM typeoperdoc td\r\n"
    "JOIN catfacture cf ON cf.typex = td.typex\r\n"
    "WHERE td.typeoper = :typeoper\r\n"
    "ORDER BY cf.categorie";

// One filling of a combo box; see TInfoStock.
struct TFilling {
    // The constructor takes what all lists need; the remaining members are optional and set
    // afterwards. Rows come from the first source present, in this order: Lues, Executee, Requete,
    // then Sql.
    TFilling(TKvComboBox *c, int saved, const TGUID &def, bool addNull, const QString &all,
             const QString &sql)
        : Combo(c), Saved(saved), Default(def), AddNull(addNull), AllText(all), Sql(sql) {}
    TKvComboBox *Combo;
    int Saved;
    // When not empty, this id decides the selection and Saved is ignored.
    TGUID Default;
    bool AddNull;
    QString AllText;
    QString Sql;
    // Read only when Fill executes the statement itself. A Requete that has parameters may bind
    // them on its own, as RequeteCatCli does, and then leaves this false.
    bool WithTypeOper = false;
    int TypeOper = 0;
    bool AllLast = false; // the all-item goes last (unfiltered lists without the null item)
    // Runs once per row read, after the item was added and while the reader still stands on that
    // row. It is not called for rows taken from Lues.
    std::function<void(TKvPgSql &)> PerRow;
    std::function<void()> BeforeQuery;
    // Not owned: the list, like Executee, must outlive the call to Fill.
    const TLignesListe *Lues = nullptr; // read beforehand: no query
    // Makes the list's statement (Sql stays its text for the log), executed here.
    std::function<std::unique_ptr<TKvPgSql>()> Requete;
    TKvPgSql *Executee = nullptr; // executed beforehand (with others): its rows only
};

// Returns the id of the selected item, or the empty GUID for the "all" item. Without a combo it
// reads nothing and returns Default, so no callback runs and the flags they would raise stay as
// they were.
TGUID Fill(const TFilling &f) {
    TGUID result = f.Default;
    if (!f.Combo)
        return result;
    TKvComboBox *c = f.Combo;
    // Each path out of the try block must reach EndUpdate once, hence the catch-all that closes
    // the update and rethrows.
    c->BeginUpdate();
    try {
        c->ClearItems();
        // The "all" item is added without a TGUIDItem, which is how it is told apart from a real
        // row later on.
        if (f.AddNull)
            c->AddItem(f.AllText);
        // Runs ahead of the rows so that data collected by PerRow starts afresh on a refill.
        if (f.BeforeQuery)
            f.BeforeQuery();
        if (f.Lues) {
            for (const TLigneListe &l : *f.Lues)
                c->AddItem(l.Nom, TGUIDItem(l.Id));
        } else {
            // This inner try covers the read alone: after a logged failure, control continues
            // below and a selection is still made among the items that did load.
            try {
                std::unique_ptr<TKvPgSql> propre;
                TKvPgSql *q = f.Executee;
                // An already executed reader is not executed again. The loop leaves it at its end,
                // so it serves one filling only unless it is executed anew.
                if (!q) {
                    propre = f.Requete ? f.Requete() : TKvPgSql::CreateRead(f.Sql, true);
                    q = propre.get();
                    if (f.WithTypeOper)
                        q->ParamByName(QStringLiteral("typeoper"))->SetAsInteger(f.TypeOper);
                    q->Execute();
                }
                for (; !q->Eof(); q->Next()) {
                    c->AddItem(q->AsString(QStringLiteral("NOM")),
                               TGUIDItem(q->AsUuid(QStringLiteral("id"))));
                    if (f.PerRow)
                        f.PerRow(*q);
                }
            } catch (const std::exception &e) {
                // The list stays as far as it was filled; the screen goes on.
                ErrorSink::Journaliser(e, QStringLiteral("Liste ") + c->objectName() +
                                              QStringLiteral("\r\n") + f.Sql);
            }
        }
        // AddNull wins over AllLast, so the "all" item is never added twice.
        if (f.AllLast && !f.AddNull)
            c->AddItem(f.AllText);
        // The starting choice is the "all" item where there is one, otherwise the first row. With
        // three rows and AllLast but no AddNull, the list holds four items and index becomes 3;
        // with AddNull it becomes 0. An empty list keeps -1.
        int index = -1;
        if (c->ItemCount() > 0)
            index = f.AllLast && !f.AddNull ? c->ItemCount() - 1 : 0;
        // A requested id is searched for and Saved plays no part. If the id is not in the list,
        // index stays -1 and the combo shows no selection, rather than falling back to the first
        // item.
        if (f.Default != TGUID::Empty()) {
            index = -1;
            for (int i = 0; i < c->ItemCount(); ++i)
                if (GetComboItemGuid(c, i) == f.Default && c->ItemObject(i).has_value()) {
                    index = i;
                    break;
                }
        } else if (f.Saved >= 0 && f.Saved < c->ItemCount()) {
            index = f.Saved;
        }
        c->SetItemIndex(index);
        // When Default was given but not found, result still holds Default: the caller gets back
        // the id it asked for although nothing is selected. Callers that need the real selection
        // should ask GetComboGuid.
        if (index >= 0 && c->ItemObject(index).has_value())
            result = GetComboItemGuid(c, index);
        else if (f.Default == TGUID::Empty())
            result = TGUID::Empty();
    } catch (...) {
        c->EndUpdate();
        throw;
    }
    c->EndUpdate();
    return result;
}

void TypeOperParam(TKvPgSql &q, int ATypeOper) {
    q.ParamByName(QStringLiteral("typeoper"))->SetAsInteger(ATypeOper);
}

} // namespace

TGUID GetComboItemGuid(const TKvComboBox *ACombo, int AIndex) {
    if (!ACombo)
        return TGUID::Empty();
    // The pointer form of any_cast yields null for an empty or differently typed value instead of
    // throwing, so such items read as the empty GUID.
    if (const auto *item = std::any_cast<TGUIDItem>(&ACombo->ItemObject(AIndex)))
        return item->Id;
    return TGUID::Empty();
}

TGUID GetComboGuid(const TKvComboBox *ACombo) {
    return ACombo ? GetComboItemGuid(ACombo, ACombo->ItemIndex()) : TGUID::Empty();
}

// Works in one direction: refused items are hidden, and allowed ones keep their current state,
// even if an earlier call with another category hid them.
void MasquerBoutonsRefuses(TBarManager *ABarManager, TCompoType ACompoType, const TGUID &ACatId,
                           TTypeStringList ATypeList) {
    ABarManager->BeginUpdate();
    try {
        for (int i = 0; i < ABarManager->ItemCount(); ++i) {
            TBarItem *item = ABarManager->Item(i);
            if (!AccesAutorise(item->Name(), ACompoType, ACatId, ATypeList))
                item->SetVisible(ivNever);
        }
    } catch (...) {
        // An exception from the rights lookup must not leave the manager locked in its update.
        ABarManager->EndUpdate();
        throw;
    }
    ABarManager->EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Combo fillers

TGUID TInfoStock::remplissage_CatArticle(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault,
                                         int ATypeOperArt, bool AddNull) {
    TFilling f(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Toutes les catégories"), SqlCatArticle);
    // Here Fill binds the typeoper parameter itself, after creating the statement from Sql.
    f.WithTypeOper = true;
    f.TypeOper = ATypeOperArt;
    return Fill(f);
}

TGUID TInfoStock::remplissage_CatArticle(TKvComboBox *ACombo, int ASaved, int ATypeOperArt,
                                         const TGUID &ADefault, bool AddNull) {
    // The two overloads differ only in the order of the third and fourth arguments; the types int
    // and TGUID decide which one is called.
    return remplissage_CatArticle(ACombo, ASaved, ADefault, ATypeOperArt, AddNull);
}

TGUID TInfoStock::remplissage_Marques(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull) {
    TFilling f{ACombo,
               ASaved,
               ADefault,
               AddNull,
               QStringLiteral("Toutes les marques"),
               QStringLiteral("SELECT id, NOM FROM MARQUE ORDER BY NOM")};
    // Raised by the first row and not lowered when the list comes back empty. FTestMarqueScanned
    // is left alone, so a later TestMarque still runs its own query and overwrites the flag.
    f.PerRow = [this](TKvPgSql &) { flgMarque = true; };
    return Fill(f);
}

namespace {
// The stock categories (those of AExecutee when given), their flags kept in AInfo.
TGUID RemplirCatStock(TInfoStock &AInfo, TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                      TKvPgSql *AExecutee, bool AUnfiltered) {
    TFilling f{ACombo, ASaved, ADefault, AddNull, QStringLiteral("Tous les stocks"), SqlCatStock};
    f.Requete = &TInfoStock::RequeteCatStock;
    f.Executee = AExecutee;
    f.AllLast = AUnfiltered;
    // Without this, refilling the combo would append the same categories to InfoCatstock again.
    f.BeforeQuery = [&AInfo] { AInfo.InfoCatstock.clear(); };
    // Entries are appended in row order, right after the matching combo item. With AddNull the
    // combo is one ahead: item 1 corresponds to InfoCatstock entry 0.
    f.PerRow = [&AInfo](TKvPgSql &q) {
        AInfo.flgStock = true;
        AInfo.InfoCatstock.append({q.AsUuid(QStringLiteral("id")), q.AsBoolean(QStringLiteral("FLGMARQUE"))});
    };
    return Fill(f);
}
} // namespace

TGUID TInfoStock::remplissage_catstock(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                       bool AUnfiltered) {
    return RemplirCatStock(*this, ACombo, ASaved, ADefault, AddNull, nullptr, AUnfiltered);
}

// Returned unexecuted and owned by the caller, which must execute it before passing it to the
// overload that takes AExecutee.
std::unique_ptr<TKvPgSql> TInfoStock::RequeteCatStock() {
    return TKvPgSql::CreateRead(QString::fromLatin1(SqlCatStock), true);
}

TGUID TInfoStock::remplissage_catstock(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                       TKvPgSql &AExecutee, bool AUnfiltered) {
    return RemplirCatStock(*this, ACombo, ASaved, ADefault, AddNull, &AExecutee, AUnfiltered);
}

TGUID TInfoStock::remplissage_Magasin(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                      bool, int, const TGUID &) {
    TFilling f(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Tous les magasins"), SqlMagasins);
    f.PerRow = [this](TKvPgSql &) { flgMag = true; };
    return Fill(f);
}

std::unique_ptr<TKvPgSql> TInfoStock::RequeteMagasins() {
    return TKvPgSql::CreateRead(QString::fromLatin1(SqlMagasins), true);
}

// Reads the rows from the current position to the end, leaving the reader used up. Unlike Fill it
// catches nothing, so a read error goes to the caller.
TLignesListe TInfoStock::MagasinsDe(TKvPgSql &AExecutee) {
    TLignesListe lignes;
    for (; !AExecutee.Eof(); AExecutee.Next())
        lignes.append({AExecutee.AsUuid(QStringLiteral("id")), AExecutee.AsString(QStringLiteral("NOM"))});
    return lignes;
}

TGUID TInfoStock::remplissage_Magasin(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                      const TLignesListe &ALues) {
    TFilling f(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Tous les magasins"), SqlMagasins);
    f.Lues = &ALues;
    // Fill calls no PerRow for rows read beforehand, so the flag is raised here. That also means
    // it is raised when ACombo is null, unlike in the reading form.
    if (!ALues.isEmpty())
        flgMag = true;
    return Fill(f);
}

TGUID TInfoStock::remplissage_catprix(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                      int, bool AUnfiltered) {
    TFilling f{ACombo,
               ASaved,
               ADefault,
               AddNull,
               QStringLiteral("Tous les tarifs"),
               QStringLiteral("SELECT id, CATEGORIE AS NOM FROM CATPRIX ORDER BY CATEGORIE")};
    f.AllLast = AUnfiltered;
    f.PerRow = [this](TKvPgSql &) { flgcatprix = true; };
    return Fill(f);
}

TGUID TInfoStock::remplissage_Depots(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull) {
    return Fill(TFilling(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Tous les dépôts"),
                         QStringLiteral("SELECT id, NOM FROM ARTDEPOT ORDER BY NOM")));
}

TGUID TInfoStock::remplissage_CatCli(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, int ATypeOper,
                                     bool AddNull) {
    TFilling f(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Toutes les catégories"), SqlCatCli);
    // RequeteCatCli binds typeoper before handing the statement over, so WithTypeOper stays false.
    // Setting both would bind the parameter twice.
    f.Requete = [ATypeOper] { return RequeteCatCli(ATypeOper); };
    return Fill(f);
}

std::unique_ptr<TKvPgSql> TInfoStock::RequeteCatCli(int ATypeOper) {
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlCatCli), true);
    TypeOperParam(*q, ATypeOper);
    return q;
}

TGUID TInfoStock::remplissage_CatCli(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                     TKvPgSql &AExecutee) {
    // SqlCatCli is passed only as text for the error log; the rows come from AExecutee, whose
    // typeoper was bound when the statement was built.
    TFilling f(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Toutes les catégories"), SqlCatCli);
    f.Executee = &AExecutee;
    return Fill(f);
}

TGUID TInfoStock::remplissage_CatCli(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, int ATypeOper) {
    return remplissage_CatCli(ACombo, ASaved, ADefault, ATypeOper, true);
}

TGUID TInfoStock::remplissage_catcompte(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                        bool AUnfiltered) {
    TFilling f{ACombo,
               ASaved,
               ADefault,
               AddNull,
               QStringLiteral("Tous les comptes"),
               QStringLiteral("SELECT id, CATEGORIE AS NOM FROM CATCOMPTECLI ORDER BY CATEGORIE")};
    f.AllLast = AUnfiltered;
    return Fill(f);
}

TGUID TInfoStock::remplissage_modereglement(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault,
                                            bool AddNull) {
    TFilling f(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Tous les règlements"), SqlReglements);
    f.Requete = &RequeteModesReglement;
    return Fill(f);
}

std::unique_ptr<TKvPgSql> TInfoStock::RequeteModesReglement() {
    return TKvPgSql::CreateRead(QString::fromLatin1(SqlReglements), true);
}

TGUID TInfoStock::remplissage_modereglement(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault,
                                            bool AddNull, TKvPgSql &AExecutee) {
    TFilling f(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Tous les règlements"), SqlReglements);
    f.Executee = &AExecutee;
    return Fill(f);
}

TGUID TInfoStock::remplissage_Remise(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                     int) {
    TFilling f(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Toutes les remises"), SqlRemises);
    f.Requete = &RequeteRemises;
    return Fill(f);
}

std::unique_ptr<TKvPgSql> TInfoStock::RequeteRemises() {
    return TKvPgSql::CreateRead(QString::fromLatin1(SqlRemises), true);
}

TGUID TInfoStock::remplissage_Remise(TKvComboBox *ACombo, int ASaved, const TGUID &ADefault, bool AddNull,
                                     TKvPgSql &AExecutee) {
    TFilling f(ACombo, ASaved, ADefault, AddNull, QStringLiteral("Toutes les remises"), SqlRemises);
    f.Executee = &AExecutee;
    return Fill(f);
}

bool TInfoStock::TestMarque() {
    // The query runs at most once per TInfoStock. The mark is set first, so a query that throws is
    // not retried: later calls return the flag as it stands.
    if (!FTestMarqueScanned) {
        FTestMarqueScanned = true;
        flgMarque = RequeteRenvoieLigne(QStringLiteral("SELECT 1 FROM MARQUE LIMIT 1"));
    }
    return flgMarque;
}

bool TInfoStock::TestLot() {
    // Same single scan as TestMarque, counting only lots whose datesuppression is null.
    if (!FTestLotScanned) {
        FTestLotScanned = true;
        flgLot =
            RequeteRenvoieLigne(QStringLiteral("SELECT 1 FROM LOT WHERE datesuppression IS NULL LIMIT 1"));
    }
    return flgLot;
}

bool TInfoStock::CheckCommercial() {
    // Not cached, unlike TestMarque and TestLot: each call queries the database again.
    const std::unique_ptr<TKvPgSql> q = RequeteCommercial();
    q->Execute();
    return CommercialDe(*q);
}

std::unique_ptr<TKvPgSql> TInfoStock::RequeteCommercial() {
    return TKvPgSql::CreateRead(QStringLiteral("SELECT id FROM CLIENT WHERE typex = 7 AND iscommercial = "
                                               "true AND datesuppression IS NULL LIMIT 1"),
                                true);
}

bool TInfoStock::CommercialDe(const TKvPgSql &AExecutee) {
    // Looks only at whether the reader stands on a row and does not advance it, so it can be
    // called repeatedly.
    return !AExecutee.Eof();
}

// ---------------------------------------------------------------------------------------------
// Quantity unit

TInfoUniteCarton TInfoUniteCarton::Create(int AflgCarton, QObject *Abutton, double AQutCarton,
                                          double AQutSachet, double AQutPalette) {
    TInfoUniteCarton r;
    r.flgCarton = AflgCarton;
    r.button = Abutton;
    r.QutCarton = AQutCarton;
    r.QutSachet = AQutSachet;
    r.QutPalette = AQutPalette;
    return r;
}

// With AAdvance the unit moves on one step, 0, 1, 2, 3 and back to 0; without it the texts are
// merely refreshed for the current unit, which suits first display. The returned value is the unit
// now in force.
int BasculerUniteQuantite(bool AAdvance, TInfoUniteCarton &AInfo) {
    if (AAdvance) {
        ++AInfo.flgCarton;
        // The wrap follows the increment: 3 becomes 4, then 0. A further unit needs this bound
        // raised along with a new case below.
        if (AInfo.flgCarton > 3)
            AInfo.flgCarton = 0;
    }
    switch (AInfo.flgCarton) {
    case 1:
        AInfo.Caption = QStringLiteral("Cartons");
        AInfo.hint = QStringLiteral("Les quantités sont exprimées en cartons.");
        break;
    case 2:
        AInfo.Caption = QStringLiteral("Sachets");
        AInfo.hint = QStringLiteral("Les quantités sont exprimées en sachets.");
        break;
    case 3:
        AInfo.Caption = QStringLiteral("Palettes");
        AInfo.hint = QStringLiteral("Les quantités sont exprimées en palettes.");
        break;
    default:
        AInfo.Caption = QStringLiteral("Pièces");
        AInfo.hint = QStringLiteral("Les quantités sont exprimées en pièces ou unités.");
        break;
    }
    // A bar item and an ordinary Qt button take their texts through different setters. With a null
    // button both casts give null, and only Caption and hint in AInfo are updated.
    if (auto *b = dynamic_cast<TBarItem *>(AInfo.button)) {
        b->SetCaption(AInfo.Caption);
        b->SetHint(AInfo.hint);
    } else if (auto *qb = qobject_cast<QAbstractButton *>(AInfo.button)) {
        qb->setText(AInfo.Caption);
        qb->setToolTip(AInfo.hint);
    }
    return AInfo.flgCarton;
}

// ---------------------------------------------------------------------------------------------
// Menu fillers

int RemplirMenu(TBarSubItem *ASubItem, const TRemplissageMenu &ARemplissage, const TNotifyHandler &AOnClick) {
    // Checked before Clear, so a call that cannot create buttons leaves the existing entries
    // alone.
    if (!ASubItem || !ASubItem->BarManager())
        return -1;
    ASubItem->Clear();
    int added = 0;
    try {
        std::unique_ptr<TKvPgSql> propre;
        TKvPgSql *q = ARemplissage.Executee;
        // Parametres is applied only to a statement created here; one executed beforehand must
        // already have had its values bound.
        if (!q) {
            propre = TKvPgSql::CreateRead(ARemplissage.Sql, true);
            q = propre.get();
            if (ARemplissage.Parametres)
                ARemplissage.Parametres(*q);
            q->Execute();
        }
        for (; !q->Eof(); q->Next()) {
            // Refused rows create no button and are not counted in the result.
            if (ARemplissage.Accepter && !ARemplissage.Accepter(*q))
                continue;
            auto *b = new TBarButton(ASubItem->BarManager(), QString());
            b->SetCaption(q->AsString(ARemplissage.ColonneTitre));
            b->SetData(TGUIDItem(q->AsUuid(QStringLiteral("id"))));
            b->OnClick = AOnClick;
            ASubItem->AddItem(b);
            ++added;
        }
    } catch (const std::exception &e) {
        // The menu keeps what was filled and can be refilled; the ribbon goes on with the others.
        ErrorSink::Journaliser(e, QStringLiteral("Menu ") + ASubItem->Name() + QStringLiteral("\r\n") +
                                      ARemplissage.Sql);
        // -1 is returned even if some buttons were added: four entries followed by a read error
        // give -1, not 4.
        return -1;
    }
    return added;
}

bool RemplirMenuCategoriesArticles(int ATypeOper, TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    // True means the read succeeded, even with no category found. RemplirMenuSql differs: it also
    // wants at least one entry. The lambda may capture ATypeOper by reference because RemplirMenu
    // calls it before returning.
    return RemplirMenu(ASubItem, {SqlCatArticle, [&](TKvPgSql &q) { TypeOperParam(q, ATypeOper); }},
                       AOnClick) >= 0;
}

bool RemplirMenuCategoriesTiers(int ATypeOper, TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    return RemplirMenu(ASubItem, {SqlCatCli, [&](TKvPgSql &q) { TypeOperParam(q, ATypeOper); }}, AOnClick) >=
           0;
}

void RemplirMenuCategoriesDocuments(int ATypeOper, TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    RemplirMenu(
        ASubItem,
        {QString::fromLatin1(SqlCategoriesDocuments), [&](TKvPgSql &q) { TypeOperParam(q, ATypeOper); }},
        AOnClick);
}

std::unique_ptr<TKvPgSql> RequeteCategoriesDocuments(int ATypeOper) {
    // The parameter is bound here, so the caller only has to execute the statement, alone or with
    // others.
    auto q = TKvPgSql::CreateRead(QString::fromLatin1(SqlCategoriesDocuments), true);
    TypeOperParam(*q, ATypeOper);
    return q;
}

void RemplirMenuCategoriesDocuments(TBarSubItem *ASubItem, TNotifyHandler AOnClick, TKvPgSql &AExecutee) {
    TRemplissageMenu r{QString::fromLatin1(SqlCategoriesDocuments)};
    r.Executee = &AExecutee;
    RemplirMenu(ASubItem, r, AOnClick);
}

bool RemplirMenuSql(const QString &ASql, TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    // An empty result and a failed read both answer false; callers that must tell them apart need
    // RemplirMenu itself, which gives 0 and -1.
    return RemplirMenu(ASubItem, {ASql}, AOnClick) > 0;
}

bool RemplirMenuCategoriesBail(TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    return RemplirMenuSql(
        QStringLiteral("SELECT cb.id, cb.categorie AS nom FROM catbail cb ORDER BY cb.categorie"), ASubItem,
        AOnClick);
}

bool RemplirMenuCategoriesProduction(TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    return RemplirMenuSql(
        QStringLiteral("SELECT cp.id, cp.categorie AS nom FROM catproduction cp ORDER BY cp.categorie"),
        ASubItem, AOnClick);
}

bool RemplirMenuMagasins(TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    return RemplirMenuSql(SqlMagasins, ASubItem, AOnClick);
}

void RemplirMenuCategoriesVehicules(TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    // Repeated from RemplirMenu because SetVisible below dereferences ASubItem in any case.
    if (!ASubItem || !ASubItem->BarManager())
        return;
    TRemplissageMenu r{QStringLiteral(
        "SELECT cf.id, cf.categorie AS nom, cf.typex, td.typeopercli, td.typeoperart, td.codecli\r\n"
        "FROM typeoperdoc td\r\n"
        "JOIN catfacture cf ON cf.typex = td.typex AND cf.flgvehicule IS TRUE\r\n"
        "WHERE td.typeoper = 101\r\n"
        "ORDER BY cf.categorie")};
    // The rights are checked per row on the client: a category stays when the lowest bit of its
    // Attrib is set, so 1 and 3 pass and 2 does not.
    r.Accepter = [](TKvPgSql &q) {
        return (GetAccessCompe(TCT_DOCUMENT, q.AsUuid(QStringLiteral("id"))).Attrib & 1) != 0;
    };
    RemplirMenu(ASubItem, r, AOnClick);
    // Judged on the entries present, not on the return value, so a menu partly filled before a
    // read error stays visible. An earlier hidden state is undone once entries exist.
    ASubItem->SetVisible(ASubItem->ItemCount() > 0 ? ivAlways : ivNever);
}

void RemplirMenuUtilisateurs(TBarSubItem *ASubItem, TNotifyHandler AOnClick) {
    RemplirMenu(
        ASubItem,
        {QStringLiteral("SELECT id, COALESCE(NULLIF(TRIM(nom), ''), username) AS nom FROM utilisateurs\r\n"
                        "WHERE COALESCE(actif, FALSE) AND NOT COALESCE(controleurcession, FALSE)\r\n"
                        "ORDER BY 2\r\n")},
        AOnClick);
}

void RemplirMenuRaccourcisDocuments(TBarSubItem *, TNotifyHandler) {}

// ---------------------------------------------------------------------------------------------
// Small services

namespace {
void EnvoyerRaccourcis(qintptr AOff) {
    // The target is the window active at the moment of the call, so the off and on calls reach the
    // same window only if focus has not moved between them. With no active window nothing is sent.
    QWidget *w = QApplication::activeWindow();
    if (!w)
        return;
    // The host window's messenger answers the message (the first one found in the window).
    for (QObject *o : w->findChildren<QObject *>(QStringLiteral("FoBaseMessenger")))
        if (auto *m = dynamic_cast<TMessenger *>(o)) {
            // A switch still pending is dropped first, so that an older state cannot arrive after
            // the new one.
            m->RemovePending(WM_DESACTIVER_RACCOURCIS);
            m->Send(WM_DESACTIVER_RACCOURCIS, AOff);
            return;
        }
}
} // namespace

void DesactiverRaccourcis() {
    EnvoyerRaccourcis(1);
}
void ActiverRaccourcis() {
    EnvoyerRaccourcis(0);
}

// Each modifier has its own power of two, so the sum identifies the combination: Shift with Ctrl
// gives 1 + 4 = 5.
int GetEtatClavier(Qt::KeyboardModifiers AModifiers) {
    int r = 0;
    if (AModifiers & Qt::ShiftModifier)
        r += 1;
    if (AModifiers & Qt::AltModifier)
        r += 2;
    if (AModifiers & Qt::ControlModifier)
        r += 4;
    return r;
}

int GetEtatClavier() {
    // Asks for the state of the keys at this instant, not the one recorded with the last event
    // handled, so it also works outside an event handler.
    return GetEtatClavier(QGuiApplication::queryKeyboardModifiers());
}

void RemplacerMarqueurSql(QString &ASql, const QString &AMarker, const QString &AText) {
    // The marker is written as an SQL comment, so a statement whose marker is never replaced still
    // parses. The text is spliced in as SQL; values belong in bound parameters.
    const QString marker = QStringLiteral("/*") + AMarker + QStringLiteral("*/");
    ASql.replace(marker, QStringLiteral(" ") + AText, Qt::CaseInsensitive);
}

// One AFirst variable must be shared by all calls for a statement, starting at true. Two calls
// with "a = 1" and "b = 2" give " WHERE a = 1" and " AND b = 2", so the first marker filled has to
// be present and stand before the others in the text.
void InsererConditionSql(QString &ASql, const QString &AMarker, const QString &ACondition, bool &AFirst) {
    QString text;
    if (AFirst) {
        text = QStringLiteral(" WHERE ") + ACondition;
        AFirst = false;
    } else {
        text = QStringLiteral(" AND ") + ACondition;
    }
    ASql.replace(QStringLiteral("/*") + AMarker + QStringLiteral("*/"), text, Qt::CaseInsensitive);
}

QString TexteFonctionnaliteEnMigration(QObject *Sender) {
    QString caption;
    if (Sender) {
        if (auto *b = dynamic_cast<TBarItem *>(Sender))
            caption = b->Caption();
        else if (auto *a = qobject_cast<QAbstractButton *>(Sender))
            caption = a->text();
        else
            caption = Sender->property("text").toString();
    }
    // Strips the mnemonic marks, then collapses doubled ampersands; the order matters. "&Fermer"
    // becomes "Fermer" and "R&&D" becomes "R&D", whereas collapsing first would turn "R&&D" into
    // "RD".
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return TexteFonctionnaliteEnMigration(caption);
}

QString TexteFonctionnaliteEnMigration(const QString &AFonction) {
    return QStringLiteral("La fonctionnalité \"") + AFonction +
           QStringLiteral("\" est en cours de migration vers VELMOR7 (PostgreSQL).");
}

void AfficherFonctionnaliteEnMigration(QObject *Sender) {
    Prompts::ShowInformation(TexteFonctionnaliteEnMigration(Sender));
}

bool EstBoutonVisible(QObject *) {
    return true;
}

QString RaisonSocialeTiers(const TGUID &AId) {
    // An empty id skips the query. An id with no client row gives the same empty string, so the
    // result does not tell the two apart.
    if (AId == TGUID::Empty())
        return QString();
    auto q = TKvPgSql::CreateRead(QStringLiteral("select raisonsociale from client where id = :id"), true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    q->Execute();
    return q->Eof() ? QString() : q->AsString(0);
}

QLabel *CreerImageIcone(QWidget *AOwner) {
    auto *l = new QLabel(AOwner);
    const QIcon icon = QApplication::windowIcon();
    // The size comes from the label's style, so the icon follows the platform's idea of a large
    // icon.
    const int size = l->style()->pixelMetric(QStyle::PM_LargeIconSize);
    l->setPixmap(icon.pixmap(size, size));
    return l;
}

QLabel *CreerGrandeImageIcone(QWidget *AOwner) {
    const QIcon icon = QApplication::windowIcon();
    // Tested before the label is created, so nothing is left under AOwner when there is no icon.
    // Callers have to handle the null result.
    if (icon.isNull())
        return nullptr;
    auto *l = new QLabel(AOwner);
    l->setPixmap(icon.pixmap(512, 512));
    // The pixmap stretches with the label, so the layout decides the displayed size.
    l->setScaledContents(true);
    return l;
}

void ParcourirSelection(TGridTableView *AView, const TParcoursProc &AProc, bool AFocusedWhenNone) {
    // Checked before the view: a missing callback throws even when AView is null, while a null
    // view with a valid callback simply does nothing.
    if (!AProc)
        throw Exception(QStringLiteral("Erreur interne procedure Aproc non dfinie"));
    if (!AView)
        return;
    TGridDataController *dc = AView->DataController();
    const int count = dc->SelectedRecordCount();
    if (count == 0) {
        // Nothing ticked: the row the user is on is the one meant (never the whole list).
        const int focused = dc->FocusedRecordIndex();
        // The bounds test covers a view with no focused record and a focus index beyond the loaded
        // records. The stop flag has no effect here because there is just one call.
        if (AFocusedWhenNone && focused >= 0 && focused < dc->RecordCount()) {
            bool stop = false;
            AProc(dc, 0, focused, stop);
        }
        return;
    }
    // The selection holds records only: group rows are never part of it.
    const QList<int> selected = [&] {
        // The indices are copied before the first callback, so AProc may change the selection
        // without disturbing the walk. They remain record indices from that moment: an AProc that
        // inserts or deletes records would shift what the later ones point to.
        QList<int> out;
        for (int i = 0; i < count; ++i)
            out << dc->SelectedRecordIndex(i);
        return out;
    }();
    for (int i = 0; i < selected.size(); ++i) {
        // Reset for each row; setting it ends the walk after the current row, with no further
        // calls.
        bool stop = false;
        AProc(dc, i, selected[i], stop);
        if (stop)
            return;
    }
}

QColor CouleurSkin(const QString &AName) {
    return Theme::CouleurSkin(AName);
}

// Only the presence of a first row is tested, so LIMIT 1 in the statement spares needless reading,
// as in TestMarque.
bool RequeteRenvoieLigne(const QString &ASql) {
    auto q = TKvPgSql::CreateRead(ASql, true);
    q->Execute();
    return !q->Eof();
}

bool MasquerGroupesVides(TLayoutGroup *AGroup) {
    // A group already hidden is left as it is and its children are not visited, so this call never
    // shows a group again. To bring one back, make it visible first and then call this.
    if (!AGroup || !AGroup->Visible())
        return false;
    bool any = false;
    for (int i = 0; i < AGroup->Count(); ++i) {
        TLayoutElement *e = AGroup->Child(i);
        // Every child is visited even once one is known to be visible, because each nested group
        // needs its own visibility settled. Inner groups are settled before their parent, so a
        // group holding only emptied groups is hidden too.
        if (auto *g = dynamic_cast<TLayoutGroup *>(e)) {
            if (MasquerGroupesVides(g))
                any = true;
        } else if (e->Visible() && !dynamic_cast<TLayoutSplitterItem *>(e)) {
            any = true;
        }
    }
    AGroup->SetVisible(any);
    return any;
}

TRemplisseursMenus &RemplisseursMenus() {
    // Built on first use and shared by the whole process, so it can be reached during static
    // initialisation. The reference is modifiable: what one caller registers, the others see.
    static TRemplisseursMenus r;
    return r;
}
