/*
 * Offers the lots of one article and brand in a read-only grid and returns the chosen one by its
 * GUID. The constructor fixes the statement and the columns, LoadParams binds the article and
 * brand, CreateFrame puts the article in the title and starts the first fill, and BoutonOk writes
 * the focused lot into the parameters. All of them work on the same parameters object, so the
 * article and brand must be in it before the frame is created.
 */
#include "stock/ListeLots.h"

#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "framework/Formes.h"
#include "kit/Kv7PgSqlGridView.h"
#include "platform/Exception.h"
#include "platform/Inscription.h"
#include "platform/bars/Bars.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/layout/LayoutControl.h"

namespace {

// Lots without movement, or whose movements leave nothing, are not offered. The days relative to
// the expiry are counted from the interval, so a lot expiring in twelve hours shows -0.5.
const char *const SqlTexte =
    "select L.id as CODE, L.NOM, L.CODEABARRE, L.DATELOT, L.DATEPEREMPT,\r\n"
    "       extract(epoch from current_timestamp - L.DATEPEREMPT)::double precision / 86400 as "
    "JOUREXPIRE,\r\n"
    "       MVT.QUANTITE\r\n"
    "from LOT L\r\n"
    "join lateral (select sum(M.ENTREE - M.SORTIE) as QUANTITE from LOTMVT M where M.lot_id = L.id) MVT\r\n"
    "  on MVT.QUANTITE > 0\r\n"
    "where L.datesuppression is null and L.codeart_id = :CODEART\r\n"
    "  and L.codemark_id IS NOT DISTINCT FROM :CODEMARK\r\n"
    "order by L.DATEPEREMPT\r\n";

} // namespace

TFrKvListeLots::TFrKvListeLots(QWidget *aOwner)
    : TFrBasekvSqlGrid(aOwner, InfoParamsClassOf<TListeLotsInfoParams>()) {
    TKv7PgSqlGridView *v = view();
    v->SetKeyFieldName(QStringLiteral("CODE"));
    // The text is cut at its line ends and the empty piece after the last one is dropped, so the
    // view receives one entry per line of SQL.
    v->SetSQL(QString::fromLatin1(SqlTexte).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // A width of 0 leaves the column at its default width; the returned pointer lets the caller
    // chain further settings.
    auto colonne = [v](const char *AChamp, const char *ATitre, bool AVisible, int ALargeur) {
        TGridColumn *c = v->CreateColumn();
        c->SetName(v->objectName() + QLatin1String(AChamp));
        c->SetCaption(QString::fromUtf8(ATitre));
        c->SetVisible(AVisible);
        if (ALargeur > 0)
            c->SetWidth(ALargeur);
        return c;
    };
    // Hidden and kept out of the column chooser, yet required: it is the view's key field, the id
    // column of the fill and the column BoutonOk reads.
    FitemKey = colonne("CODE", "CODE", false, 0);
    FitemKey->SetVisibleForCustomization(false);
    colonne("NOM", "Lot", true, 280);
    colonne("CODEABARRE", "Code barres", false, 200);
    colonne("DATELOT", "Date du lot", false, 0)->SetEditorKind(TGridEditorKind::Date);
    colonne("DATEPEREMPT", "Date péremption", true, 188)->SetEditorKind(TGridEditorKind::Date);
    for (const auto &[champ, titre, largeur] :
         {std::tuple{"JOUREXPIRE", "Expire (jours)", 120}, std::tuple{"QUANTITE", "Qut restante", 142}}) {
        TGridColumn *c = colonne(champ, titre, true, largeur);
        // Up to three decimals are kept, so half a day before expiry reads as a fraction and not
        // as a whole day.
        c->SetDisplayFormat(QStringLiteral("#,0.###"));
        c->SetAlignment(TGridAlign::Right);
    }
    TGridOptionsData &d = v->OptionsData();
    d.Editing = false;
    d.Inserting = false;
    d.Deleting = false;
    d.Appending = false;
    v->OptionsChanged();
    // Only refresh, reset and full screen belong to this list's bar.
    for (const char *n : {"tridatecreation", "trierdatemodif", "btShowRuleManager", "PrintView", "ExportCsv",
                          "ExportToExcel"})
        if (TBarItem *b = dxBarManager()->ItemByName(QLatin1String(n)))
            b->SetVisible(ivNever);
}

// Gives out the constant the constructor loads into the view, so the two cannot drift apart.
QString TFrKvListeLots::SqlLots() {
    return QString::fromLatin1(SqlTexte);
}

void TFrKvListeLots::CreateFrame() {
    TFrBasekvSqlGrid::CreateFrame();
    // The statement takes no period, so the date filters inherited from the list frame would
    // change nothing here.
    AvecDataChg([this] {
        Container()->SetVisible(false);
        for (const char *n : {"itmDateDeb", "ItmDateFin"})
            if (TLayoutItem *i = LayoutBase()->FindItem(QLatin1String(n)))
                i->SetVisible(false);
    });
    // The caption names the article whose lots are offered.
    const TGUID art = InfoParams()->codeart;
    QString designation;
    // Without an article, or when its row is not found, the designation stays empty and the title
    // ends after "pour".
    if (!art.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT designation FROM article WHERE id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(art);
        q->Execute();
        if (!q->Eof())
            designation = q->AsString(0);
    }
    SetTitleForm(QStringLiteral("Liste des lots disponible pour %1").arg(designation));
    FPremiereActualisation = true;
    Actualiser(InfoParams()->Id());
}

void TFrKvListeLots::LoadParams() {
    // The parameters are read when the view asks for them, not now, so a later run binds the
    // values held at that moment.
    view()->NeedParam([this](TKvPgSql &q) {
        q.ParamByName(QStringLiteral("CODEART"))->SetAsGuid(InfoParams()->codeart);
        // The statement compares the brand with IS NOT DISTINCT FROM: a null brand matches the
        // lots that have none, where a plain = would match nothing.
        q.ParamByName(QStringLiteral("CODEMARK"))->SetAsGuid(InfoParams()->codemark);
    });
}

void TFrKvListeLots::Actualiser(const TGUID &AId) {
    TEtapesRemplissage etapes;
    etapes.ColonneId = QStringLiteral("CODE");
    RemplirGrille(AId, QStringLiteral("TFrKvListeLots"), etapes);
}

void TFrKvListeLots::BoutonOk() {
    TKv7PgSqlGridView *v = view();
    const int r = v->FocusedRecordIndex();
    TGUID choisi;
    if (r >= 0) {
        const QString code = v->GetValueByColName(QStringLiteral("CODE"), r).toString().trimmed();
        // Text without an opening brace gets both braces before it is parsed, while text that
        // starts with one is parsed as it stands. Unreadable text raises before SetId, so the
        // former Id is kept and the validation does not go on.
        if (!code.isEmpty() && !TryTextToGuid(code.startsWith(QLatin1Char('{'))
                                                  ? code
                                                  : QStringLiteral("{") + code + QStringLiteral("}"),
                                              choisi))
            throw Exception(QStringLiteral("'%1' n'est pas un GUID valide").arg(code));
    }
    // Set even when no row is focused: the empty GUID then replaces any Id left from before. It
    // comes ahead of the base validation so that the choice is already in place when that runs.
    InfoParams()->SetId(choisi);
    TFrBasekvSqlGrid::BoutonOk();
}

TfoKvListeLots::TfoKvListeLots(QWidget *aOwner) : TFoBase(aOwner) {
    setWindowTitle(QStringLiteral("Liste des lots disponible pour %s"));
    SetFormStyle(fsNormal);
}

TFrBaseFicheClass TfoKvListeLots::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvListeLots>();
}

namespace {
// Ties the window class to its parameters class under this GUID, which must stay the same for
// whoever opens the list by it.
const TInscription gInscription([] {
    InscrireFenetre("{9AFC7AAF-1C2C-4C8E-8078-39993EE61D2E}", FormeClasseOf<TfoKvListeLots>(),
                    InfoParamsClassOf<TListeLotsInfoParams>(), true);
});
} // namespace
