/*
 * Edits one article: its row, its picture and technical sheet, its prices per category, its
 * initial stock and its detailed accounts. The frame builds its screen in code, binds editors to
 * datasets by object name, and reads or clears the data when an article is opened, added or given
 * another category. Layout items, columns and editors are found again by their names, so a name is
 * part of the logic. Saving runs in a fixed order: final article code, article row through the
 * base frame, then prices, stocks and accounts in one transaction, and the media row last. Failure
 * is reported through flgError, and a TDataChgGuard separates program changes from user input
 * throughout.
 */
#include "stock/FicheArticle.h"

#include "data/KvGroupRights.h"
#include "data/KvPgConnectionAccessor.h"
#include "data/KvPgDataBase.h"
#include "data/KvPgDataSet.h"
#include "data/KvPgParams.h"
#include "data/KvPgSql.h"
#include "data/KvSession.h"
#include "framework/DataChgGuard.h"
#include "framework/Formes.h"
#include "framework/FrameRoutines.h"
#include "kit/Kv7ComboGrid.h"
#include "kit/Kv7PgSqlGridView.h"
#include "kit/Kv7PopupEditComptable.h"
#include "kit/Kv7PopupMenuImages.h"
#include "kit/Kv7ScanCodeBarres.h"
#include "kit/KvSearchCodeBarre.h"
#include "platform/ErrorSink.h"
#include "platform/Exception.h"
#include "platform/FormatFloat.h"
#include "platform/Inscription.h"
#include "platform/dataset/DataSet.h"
#include "platform/editors/Editors.h"
#include "platform/editors/ImageEdit.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridDataController.h"
#include "platform/grid/GridDataSetSource.h"
#include "platform/layout/LayoutControl.h"
#include "platform/messenger/Messenger.h"
#include "platform/prompts/Prompts.h"
#include "shell/accueil/AccueilWidgets.h"
#include "shell/actions/ServicesCommandes.h"
#include "stock/FicheArticleRegles.h"
#include "stock/VueCartes.h"

#include <QtCore/QStringListModel>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <algorithm>

namespace {

// The 48 columns of the article row, in the order the statements list them.
const char *const ColonnesArticle[] = {"id",
                                       "iduser_id",
                                       "codecat_id",
                                       "TYPEX",
                                       "CODEARTICLE",
                                       "CODEABARRE",
                                       "CODEABARRE2",
                                       "CODEABARRE3",
                                       "CODEABARRE4",
                                       "codesouscat_id",
                                       "REFERENCE",
                                       "DESIGNATION",
                                       "UNITE",
                                       "CODEDOUANE",
                                       "REFA",
                                       "DESA",
                                       "UNITEA",
                                       "QUTCARTON",
                                       "RAYONNAGE",
                                       "codeartdepot_id",
                                       "TVAACHAT",
                                       "TVAVENTE",
                                       "codetvavente_id",
                                       "codetvaachat_id",
                                       "TAXE",
                                       "CHARGEFIXE",
                                       "PUAREF",
                                       "PUAREFDEVISE",
                                       "FLGCUMP",
                                       "CPNUMERO",
                                       "RUBRIQUE",
                                       "POIDS",
                                       "VOLUME",
                                       "TAXEPOIDS",
                                       "TAXEVOLUME",
                                       "TAXEUNIP",
                                       "TAXEUNIQ",
                                       "FLAG",
                                       "LONGUEUR",
                                       "LARGEUR",
                                       "HAUTEUR",
                                       "FABRICANT",
                                       "QUTSACHET",
                                       "QUTPALETTE",
                                       "QUTGRATUITE",
                                       "INVENTORIE",
                                       "QUTMAX",
                                       "COUNTLOT"};

// The three article statements are generated from ColonnesArticle, so a column added to that list
// is read, inserted and updated without further edits.
QString SqlSelectArticle() {
    QStringList c;
    for (const char *n : ColonnesArticle)
        c << QLatin1String(n);
    return QStringLiteral("SELECT ") + c.join(QStringLiteral(", ")) +
           QStringLiteral(" FROM ARTICLE WHERE id = :id");
}

// Names and parameters are built in the same pass and so stay paired: column CODEARTICLE is fed by
// :CODEARTICLE, the field's own name.
QString SqlInsertArticle() {
    QStringList c, p;
    for (const char *n : ColonnesArticle) {
        c << QLatin1String(n);
        p << QLatin1Char(':') + QLatin1String(n);
    }
    return QStringLiteral("INSERT INTO ARTICLE (") + c.join(QStringLiteral(", ")) +
           QStringLiteral(") VALUES (") + p.join(QStringLiteral(", ")) + QStringLiteral(") RETURNING id");
}

// Leaves out id, which is the key, and iduser_id, so an update does not change the user recorded
// at insertion. The other columns are written on each update, for example "UNITE = :UNITE".
QString SqlUpdateArticle() {
    QStringList s;
    for (const char *n : ColonnesArticle) {
        const QLatin1String col(n);
        if (col != QLatin1String("id") && col != QLatin1String("iduser_id"))
            s << col + QStringLiteral(" = :") + col;
    }
    return QStringLiteral("UPDATE ARTICLE SET ") + s.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE id = :id");
}

// A picture written through the record records its kind, size and hash as the picture import
// does, and revives the article's soft-deleted row instead of failing on the unique article.
const char *const SqlInsertMedia =
    "WITH src AS (SELECT :IMAGE::bytea AS image)\r\n"
    "INSERT INTO MEDIA_ARTICLE (id, article_id, IMAGE, FICHETECHNIQUE, mime_type, size_bytes, content_hash, "
    "file_name)\r\n"
    "SELECT uuidv7(), :article_id, s.image, :FICHETECHNIQUE, public.media_mime_type(s.image), "
    "octet_length(s.image), encode(sha256(s.image), 'hex'), NULL\r\n"
    "FROM src s\r\n"
    "ON CONFLICT (article_id) DO UPDATE SET IMAGE = excluded.IMAGE, FICHETECHNIQUE = "
    "excluded.FICHETECHNIQUE, "
    "mime_type = excluded.mime_type, size_bytes = excluded.size_bytes, content_hash = excluded.content_hash, "
    "file_name = excluded.file_name, datemodif = current_timestamp, datesuppression = null\r\n"
    "RETURNING id";
// The picture enters as a single parameter in the subquery, and type, size and hash are computed
// from those same bytes, so they cannot disagree with the image stored. file_name is left as it
// is.
const char *const SqlUpdateMedia =
    "UPDATE MEDIA_ARTICLE m SET IMAGE = s.image, FICHETECHNIQUE = :FICHETECHNIQUE, "
    "mime_type = public.media_mime_type(s.image), size_bytes = octet_length(s.image), "
    "content_hash = encode(sha256(s.image), 'hex'), datemodif = current_timestamp\r\n"
    "FROM (SELECT :IMAGE::bytea AS image) s WHERE m.id = :id";

// The stock rows of the "Stock" tab: one per stock category and, within it, per brand and lot
// the article has initial or current stock in.
const char *const SqlStocks =
    "with prm as (select :codeart::uuid as codeart, public.get_current_period_id() as periode,\r\n"
    "                    '00000000-0000-0000-0000-000000000000'::uuid as zero),\r\n"
    "init as (\r\n"
    "  select ds.codecat_id as catstock, nullif(l.codemark_id, prm.zero) as codemark,\r\n"
    "         nullif(l.lot_id, prm.zero) as codelot,\r\n"
    "         (array_agg(f.id order by f.datefact, f.id))[1] as id, min(f.numfact) as numfact,\r\n"
    "         min(f.datefact) as dateinit, sum(l.quantite) as stockinit, sum(l.montantht) as valeurinit,\r\n"
    "         sum(l.inventaire) as inventaire, max(l.puachat) as puachatinit, max(l.cuachat) as "
    "cuachatinit,\r\n"
    "         max(l.puadevise) as puadeviseinit, max(l.stocksecurite) as stocksecurite\r\n"
    "  from prm\r\n"
    "  join catfacture cf on cf.typex = 8\r\n"
    "  join docstock ds on ds.catfact_id = cf.id\r\n"
    "  join facture f on f.codecat_id = cf.id and f.codeperiode_id = prm.periode and f.datesuppression is "
    "null\r\n"
    "  join listfacture l on l.codefact_id = f.id and l.codeart_id = prm.codeart and l.datesuppression is "
    "null\r\n"
    "  group by 1, 2, 3),\r\n"
    "actuel as (\r\n"
    "  select s.codecat_id as catstock, nullif(s.codemark_id, prm.zero) as codemark,\r\n"
    "         nullif(s.lot_id, prm.zero) as codelot, s.derdate, s.stfinal, s.valfinal, s.cump, s.puachat,\r\n"
    "         s.cuachat\r\n"
    "  from prm join stockactuel s on s.codeperiode_id = prm.periode and s.codeart_id = prm.codeart\r\n"
    "       and s.mag_id = prm.zero),\r\n"
    "cles as (select catstock, codemark, codelot from init union select catstock, codemark, codelot from "
    "actuel)\r\n"
    "select row_number() over (order by cs.categorie, m.nom nulls first, lt.nom nulls first, cs.id) as "
    "rn,\r\n"
    "       i.id, cs.id as CATSTOCK, cs.categorie as CATEGORIE, i.numfact as NUMFACT, m.nom as MARQUE,\r\n"
    "       lt.nom as LOT, coalesce(i.dateinit, p.datedeb, localtimestamp) as DATEINIT,\r\n"
    "       coalesce(i.stockinit, 0)::double precision as STOCKINIT,\r\n"
    "       (case when coalesce(i.stockinit, 0) <> 0 then coalesce(i.valeurinit, 0) / i.stockinit else 0 end)"
    "::double precision as CUMPINIT,\r\n"
    "       coalesce(i.valeurinit, 0)::double precision as VALEURINIT,\r\n"
    "       coalesce(i.puachatinit, 0)::double precision as PUACHATINIT,\r\n"
    "       coalesce(i.cuachatinit, 0)::double precision as CUACHATINIT,\r\n"
    "       coalesce(i.puadeviseinit, 0)::double precision as PUADEVISEINIT,\r\n"
    "       coalesce(i.stocksecurite, 0)::double precision as STOCKSECURITE,\r\n"
    "       coalesce(a.derdate, localtimestamp) as DATEACTUEL,\r\n"
    "       coalesce(a.stfinal, 0)::double precision as STOCKACTUEL,\r\n"
    "       coalesce(a.valfinal, 0)::double precision as VALEURACTUEL,\r\n"
    "       coalesce(a.cump, 0)::double precision as CUMP, coalesce(a.puachat, 0)::double precision as "
    "PUACHAT,\r\n"
    "       coalesce(a.cuachat, 0)::double precision as CUACHAT, 0::double precision as PUADEVISE,\r\n"
    "       coalesce(i.inventaire, 0)::double precision as INVENTAIRE, prm.codeart as CODEART,\r\n"
    "       k.codemark as CODEMARK, k.codelot as CODELOT, 1023 as ATTRIB, 0 as ETAT\r\n"
    "from prm\r\n"
    "cross join catstock cs\r\n"
    "left join cles k on k.catstock = cs.id\r\n"
    "left join init i on i.catstock = cs.id and i.codemark is not distinct from k.codemark\r\n"
    "     and i.codelot is not distinct from k.codelot\r\n"
    "left join actuel a on a.catstock = cs.id and a.codemark is not distinct from k.codemark\r\n"
    "     and a.codelot is not distinct from k.codelot\r\n"
    "left join marque m on m.id = k.codemark\r\n"
    "left join lot lt on lt.id = k.codelot\r\n"
    "left join periodeclotures p on p.id = prm.periode\r\n"
    "order by rn";

// The price grid: per price category the latest price of the article dated at or before the
// chosen date. Without a chosen date ("Actuel") the latest price dated at or before now, so that
// a price dated in the future is not shown, and then saved, as today's.
const char *const SqlTarifs =
    "select cp.id as CODECAT, cp.categorie as CATEGORIE, lp.dateprix as DATEPRIX,\r\n"
    "       coalesce(lp.prix, cp.prix, 0.0)::double precision as PRIXHT,\r\n"
    "       (coalesce(lp.prix, cp.prix, 0.0) * (1.0 + coalesce(a.tvavente, 0.0) / 100.0))::double precision"
    " as PUTTC,\r\n"
    "       coalesce(lp.margebenef, cp.margebenef, 0.0)::double precision as MARGEBENEF,\r\n"
    "       coalesce(lp.commistaux, 0.0)::double precision as COMMISTAUX,\r\n"
    "       case coalesce(lp.modecalcul, cp.modecalcul, 0)\r\n"
    "         when 1 then '1.-Mode calcul avec marge au cump'\r\n"
    "         when 2 then '2.-Mode calcul avec marge au prix achat'\r\n"
    "         when 3 then '3.-Mode calcul avec marge au coût d''achat'\r\n"
    "         else '0.-Mode Manuel' end as MODECALCUL,\r\n"
    "       prm.codeart as CODEART, 1023 as ATTRIB, lp.id as CODE\r\n"
    "from (select :codeart::uuid as codeart, :dateprix::timestamptz as dateprix) prm\r\n"
    "cross join catprix cp\r\n"
    "left join article a on a.id = prm.codeart\r\n"
    "left join lateral (select l.* from listprix l where l.codecat_id = cp.id and l.codeart_id = "
    "prm.codeart\r\n"
    "                   and l.dateprix <= coalesce(prm.dateprix, now()) order by l.dateprix desc limit 1) lp"
    " on true\r\n"
    "order by cp.categorie, cp.id";

// Unlike the other suggestion queries this one also takes the article's category, and that
// parameter comes first in the text. RemplirSuggestions depends on this when it fills parameters
// by position. Entries without a category are offered for every article; with a null category they
// are the only ones.
const char *const SqlSuggestionRubrique =
    "select r.nom from rubrique r where (r.codecat_id = :catarticle::uuid or r.codecat_id is null) and "
    "upper(r.nom) like upper(:par) order by 1 limit 50";

// The column name is spliced into the SQL text, so it must come from constants in the code; the
// typed text goes through the named parameter. At most 50 distinct values come back, soft-deleted
// articles excluded.
QString SqlSuggestion(const QString &AColonne, const QString &AParam) {
    return QStringLiteral(
               "select distinct %1 from article where %1 is not null and upper(%1) like upper(:%2) "
               "AND datesuppression IS NULL order by 1 limit 50")
        .arg(AColonne, AParam);
}

// The barcode confirmations, by field.
const char *const TextesCodeBarre[] = {"Enregistrer le code barres dans le champ unité?",
                                       "Enregistrer le code barres dans le champ Qté/carton?",
                                       "Enregistrer le code barres dans le champ Qté/sachet?",
                                       "Enregistrer le code barres dans le champ Qté/palette?"};
// Shares its index with TextesCodeBarre and FCodesBarres: position 2 is the field, the question
// and the editor of the same barcode. Reordering one means reordering all three.
const char *const ChampsCodeBarre[] = {"CODEABARRE", "CODEABARRE2", "CODEABARRE3", "CODEABARRE4"};

// The object name is what InitComponent uses to find and bind the editor, which is why most
// callers do not keep the returned pointer.
TKvCalcEdit *Nombre(QWidget *AParent, const QString &AName,
                    const QString &AFormat = QStringLiteral(",0.00###")) {
    auto *e = new TKvCalcEdit(AParent);
    e->setObjectName(AName);
    e->SetDisplayFormat(AFormat);
    return e;
}

// An AMax of 0 sets no limit of its own; the positive values passed by the callers cap what can be
// typed.
TKvTextEdit *Texte(QWidget *AParent, const QString &AName, int AMax = 0) {
    auto *e = new TKvTextEdit(AParent);
    e->setObjectName(AName);
    if (AMax > 0)
        e->setMaxLength(AMax);
    return e;
}

// Reads a missing or null grid or field value as 0, so that empty cells can enter calculations and
// statements as numbers.
double Nb(const QVariant &v) {
    return v.isValid() && !v.isNull() ? v.toDouble() : 0.0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TFicheArticleInfoParams::TFicheArticleInfoParams(IInfoParamsFrame *aFrame) : TCustomInfoParams(aFrame) {
    FCompoType = TCT_ARTICLE;
}

// An empty id alone does not make a new article: parameters that are always read-only are
// excluded. ChoisirCategorie uses the answer to pick the right that must be held.
bool TFicheArticleInfoParams::GetIsNewDoc() const {
    return !IsAlwaysReadOnly() && FId.IsEmpty();
}

// The argument may be of another parameter class; then just the base part is copied and the
// article fields keep their values. Besides the price date, these fields carry the category's
// defaults used when a row is inserted.
void TFicheArticleInfoParams::assign(const TCustomInfoParams &info) {
    TCustomInfoParams::assign(info);
    if (const auto *a = dynamic_cast<const TFicheArticleInfoParams *>(&info)) {
        FFormatCode = a->FFormatCode;
        FdatePrix = a->FdatePrix;
        tvaachat = a->tvaachat;
        tvavente = a->tvavente;
        Codetvaachat_id = a->Codetvaachat_id;
        Codetvavente_id = a->Codetvavente_id;
        cpnumero = a->cpnumero;
    }
}

// ---------------------------------------------------------------------------------------------
// Frame: construction

TFrKvFicheArticle::TFrKvFicheArticle(QWidget *AOwner)
    : TFrBaseFiche(AOwner, InfoParamsClassOf<TFicheArticleInfoParams>()),
      FArticles(std::make_unique<TKvPgDataSet>()), FMedia(std::make_unique<TKvPgDataSet>()),
      FStocks(std::make_unique<TKvPgDataSet>()) {
    FArticles->SetName(QStringLiteral("articles"));
    FMedia->SetName(QStringLiteral("media_article"));
    FStocks->SetName(QStringLiteral("stocks"));
    FdsArticles = std::make_unique<TDataSource>(FArticles.get());
    FdsMedia = std::make_unique<TDataSource>(FMedia.get());
    FdsStocks = std::make_unique<TDataSource>(FStocks.get());
    // Append on this dataset fires the handler, so a new row is filled with its defaults at once,
    // wherever the Append comes from.
    FArticles->AfterInsert = [this](TDataSet *) { articlesAfterInsert(); };
    // Puts the account number in upper case just before the row is posted. The comparison avoids
    // writing a field whose text is already right.
    FArticles->BeforePost = [](TDataSet *ds) {
        TField *f = ds->FieldByName(QStringLiteral("CPNUMERO"));
        if (!f->IsNull() && f->AsString() != f->AsString().toUpper())
            f->SetAsString(f->AsString().toUpper());
    };
    // The scanner is built here but switched on in CreateFrame, once there is an article to
    // receive a code.
    FScan = new Tkv7ScanCodeBarres(this);
    FScan->OnGetCodeBarresEvent = [this](int i, const QString &c) { ScanCodeBarresGetCodeBarresEvent(i, c); };
    // The editors must exist before InitComponent runs, since it looks them up by name to bind
    // them.
    ConstruireEcran();
}

TFrKvFicheArticle::~TFrKvFicheArticle() {
    // Stopped first, so that no scan reaches a frame whose editors and datasets are being taken
    // apart.
    FScan->SetActive(false);
    // The views let go of the datasets before these go.
    FStockView->SetDataSource(nullptr);
    // The editors are children, freed after the data sources: they let go of them first. The
    // editors have no meta-object of their own, so they are recognised by their C++ type.
    for (QObject *o : findChildren<QObject *>())
        if (auto *e = dynamic_cast<TCustomEdit *>(o); e && e->IsBound())
            e->SetDataBinding(nullptr, QString());
}

TFicheArticleInfoParams *TFrKvFicheArticle::Info() const {
    // The cast is unchecked; it holds because the constructor hands TFicheArticleInfoParams to the
    // base as the parameter class.
    return static_cast<TFicheArticleInfoParams *>(FInfo.get());
}

// The base frame is given the article row alone. The picture row, prices, stocks and accounts are
// written by this class in SauverFiche.
TKvPgDataSet *TFrKvFicheArticle::GetDataSet() {
    return FArticles.get();
}

QString TFrKvFicheArticle::GetTitleNode() {
    return QStringLiteral("Fiche article");
}

// Creates the whole screen without touching the database. Item and group names such as
// itmCodesouscat or grpPrix are looked up later to show or hide parts by article type, so renaming
// one here breaks that lookup.
void TFrKvFicheArticle::ConstruireEcran() {
    TLayoutGroup *root = GrpRoot();
    root->SetShowBorder(false);
    // Makes a horizontal row without border or caption; the lines above the tabs are built from
    // it.
    auto ligne = [root](const QString &AName) {
        TLayoutGroup *g = root->AddGroup(AName);
        g->SetDirection(ldHorizontal);
        g->SetShowBorder(false);
        g->SetShowCaption(false);
        return g;
    };

    // Above the tabs.
    TLayoutGroup *l1 = ligne(QStringLiteral("grpCategorie"));
    FCatArticles = new Tkv7ComboGrid(this);
    FCatArticles->setObjectName(QStringLiteral("CatArticles"));
    {
        Tkv7CustomComboGridProperties &p = FCatArticles->Properties();
        p.KeyField = QStringLiteral("id");
        p.EditField = QStringLiteral("CATEGORIE");
        p.StoringName = QStringLiteral("CATARTICLECATEGORIE");
        // Each tuple gives field name, title and visibility. Titles go through fromUtf8 because
        // they contain accents, which a Latin-1 conversion of the UTF-8 bytes would garble.
        for (const auto &[name, title, visible] :
             {std::tuple{"CATEGORIE", "Catégorie", true}, std::tuple{"TYPEART", "Type article", true},
              std::tuple{"CATART", "Code catart", false}, std::tuple{"FMTCODE", "Format compteur", false}}) {
            TGridColItem &c = p.GridCols.Add();
            c.Name = QLatin1String(name);
            c.Title = QString::fromUtf8(title);
            c.Visible = visible;
        }
        // The categories of the article's family when the caller gave one, else every category.
        p.SQL = QStringList{QStringLiteral(
            "select C.id, C.CATEGORIE, (select TYA.CATEGORIE from TYPEOPERART TYA where TYA.TYPEX = "
            "C.TYPEX\r\n"
            "  and (prm.tya is null or TYA.TYPEOPER = prm.tya) order by TYA.TYPEOPER limit 1) TYPEART,\r\n"
            "  C.CATART, C.TYPEX, C.FMTCODE\r\n"
            "from (select :TYA::integer as tya) prm cross join CATARTICLE C\r\n"
            "where prm.tya is null or exists (select 1 from TYPEOPERART T where T.TYPEX = C.TYPEX\r\n"
            "  and T.TYPEOPER = prm.tya)\r\n"
            "order by 2")};
        // Supplies :TYA from the current parameters. Without an operation type the parameter is
        // null, and the query's "prm.tya is null" branch then lists every category.
        p.ProcSqlParametres = [this](TKvPgSql &q) {
            TKvPgParam *tya = q.ParamByName(QStringLiteral("TYA"));
            if (Info()->TypeOper().has_value())
                tya->SetAsInteger(*Info()->TypeOper());
            else
                tya->SetNull();
        };
        p.OnSelectRecord = [this](TKv7PgSqlGridView *, const TSelectedRecords &ARecords) {
            if (ARecords.empty())
                return;
            // The choice may still be refused for lack of rights, in which case ChoisirCategorie
            // puts the previous category back into the picker.
            ChoisirCategorie(VarVersGuid(FCatArticles->KeyFieldValue()));
        };
    }
    FCatArticles->setMinimumWidth(280);
    l1->AddItem(QStringLiteral("itmCatArticles"), FCatArticles, QStringLiteral("Catégorie"));
    FCodesouscat = new TKvComboBox(this);
    FCodesouscat->setObjectName(QStringLiteral("Codesouscat"));
    // Stores the chosen subcategory in the row. Filling the combo runs under the guard, and a
    // cleared selection has no object to read, so both cases leave the row alone.
    FCodesouscat->OnEditValueChanged = [this](QObject *) {
        if (flgDataChg() || FCodesouscat->ItemIndex() < 0)
            return;
        PasserEnEdition();
        // The typed any_cast throws when the item holds something else; RemplirSousCategories must
        // therefore keep storing a TGUID with each entry.
        FArticles->FieldByName(QStringLiteral("codesouscat_id"))
            ->SetAsGuid(std::any_cast<TGUID>(FCodesouscat->ItemObject(FCodesouscat->ItemIndex())));
    };
    l1->AddItem(QStringLiteral("itmCodesouscat"), FCodesouscat, QStringLiteral("Sous catégorie"));

    TLayoutGroup *l2 = ligne(QStringLiteral("grpDesignation"));
    FDesignation = Texte(this, QStringLiteral("Designation"), 255);
    // A blank designation is marked on the editor itself; the save refuses it with a message.
    connect(FDesignation, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Spaces alone count as blank, the same test SauverFiche applies before it refuses to
        // save. An invalid QColor removes the marking again.
        const bool vide = t.trimmed().isEmpty();
        FDesignation->SetStyleColor(vide ? QColor(255, 228, 225) : QColor());
        FDesignation->setToolTip(vide ? QStringLiteral("La désignation ne peut être nulle, corriger S.V.P")
                                      : QString());
    });
    FDesignation->setMinimumWidth(380);
    l2->AddItem(QStringLiteral("itmDesignation"), FDesignation, QStringLiteral("Désignation"));
    FcbDepot = new TKvComboBox(this);
    FcbDepot->setObjectName(QStringLiteral("cbDepot"));
    FcbDepot->OnEditValueChanged = [this](QObject *) {
        if (flgDataChg() || FcbDepot->ItemIndex() < 0)
            return;
        PasserEnEdition();
        // Relies on RemplirDepots attaching the depot's TGUID to each entry, as for the
        // subcategories.
        FArticles->FieldByName(QStringLiteral("codeartdepot_id"))
            ->SetAsGuid(std::any_cast<TGUID>(FcbDepot->ItemObject(FcbDepot->ItemIndex())));
    };
    l2->AddItem(QStringLiteral("itmDepot"), FcbDepot, QStringLiteral("Dépot"));

    TLayoutGroup *l3 = ligne(QStringLiteral("grpCode"));
    FCodearticle = new TKvButtonEdit(this);
    FCodearticle->setObjectName(QStringLiteral("Codearticle"));
    FCodearticle->setMaxLength(35);
    FCodearticle->AddButton(QStringLiteral("#"));
    FCodearticle->Button(0)->setToolTip(QStringLiteral("Recalculer le compteur du code article"));
    FCodearticle->OnButtonClick = [this](QObject *, int) { CodeButtonClick(); };
    // editingFinished also fires when the field is left unchanged. Comparing with
    // FDerniereSaisieCode keeps a mere visit from running the check, which would turn a previewed
    // code into a typed one.
    connect(FCodearticle, &QLineEdit::editingFinished, this, [this] {
        if (!flgDataChg() && !FCodearticle->isReadOnly() && FCodearticle->text() != FDerniereSaisieCode) {
            // Qt does not support exceptions leaving a signal handler, so the error raised for an
            // unusable code format is caught here and handed to the sink.
            try {
                VerifierCodeArticle();
            } catch (const std::exception &e) {
                ErrorSink::Traiter(&e);
            }
        }
    });
    l3->AddItem(QStringLiteral("itmCodearticle"), FCodearticle, QStringLiteral("Code"));
    FReference = Texte(this, QStringLiteral("Reference"), 80);
    l3->AddItem(QStringLiteral("itmReference"), FReference, QStringLiteral("Référence"));

    TLayoutGroup *l4 = ligne(QStringLiteral("grpUnite"));
    FUnite = Texte(this, QStringLiteral("Unite"), 20);
    l4->AddItem(QStringLiteral("itmUnite"), FUnite, QStringLiteral("Unité"));
    FFabricant = Texte(this, QStringLiteral("Fabricant"), 92);
    l4->AddItem(QStringLiteral("itmFabricant"), FFabricant, QStringLiteral("Fabricant"));
    FbtArtFour = new QPushButton(QStringLiteral("Art <-> Four"), this);
    FbtArtFour->setObjectName(QStringLiteral("artFourBut"));
    FbtArtFour->setToolTip(QStringLiteral("Affiche la liste des liaisons artcles fournisseurs "));
    connect(FbtArtFour, &QPushButton::clicked, this, [this] {
        // The same boundary applies to this click: an error from opening the list stops here
        // instead of passing through Qt's event loop.
        try {
            artFourButClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    l4->AddItem(QStringLiteral("itmArtFour"), FbtArtFour)->SetShowCaption(false);

    // The tabs.
    FOnglets = root->AddGroup(QStringLiteral("grpOnglets"));
    FOnglets->SetDirection(ldTabbed);
    FOnglets->SetAlignVert(avClient);
    FTabTarifs = FOnglets->AddGroup(QStringLiteral("TabTarifs"), QStringLiteral("Tarifs"));
    FTabDescription = FOnglets->AddGroup(QStringLiteral("TabDescription"), QStringLiteral("Déscription"));
    FTabStock = FOnglets->AddGroup(QStringLiteral("TabStock"), QStringLiteral("Stock"));
    FTabAutre = FOnglets->AddGroup(QStringLiteral("TabAutre"), QStringLiteral("Autre"));
    FTabImage = FOnglets->AddGroup(QStringLiteral("TabImage"), QStringLiteral("Image"));
    // Reads the stock rows on a tab change as long as their dataset is closed. OngletStockVisible
    // tells whether the article type has a stock tab, not whether that tab is the selected one.
    FOnglets->OnTabChanged = [this](TLayoutGroup *) {
        if (flgDataChg())
            return;
        // The stock rows are read when their tab is first shown.
        if (OngletStockVisible() && FStocks->Active() == false)
            JournaliserEchec(QStringLiteral("TFrKvFicheArticle.ChargerStocks"), [this] { ChargerStocks(); });
    };
    // Must come before the rest of the tabs: it creates FViewTarif, which eventFilter dereferences
    // for whatever object it watches, and FCodedouane, which the suggestion table further down
    // uses.
    ConstruireTarifs(FTabTarifs);

    // "Déscription"
    FNatureArticle = new TKvComboBox(this);
    FNatureArticle->setObjectName(QStringLiteral("NatureArticle"));
    // Each label carries the letter stored in INVENTORIE (P, C or A). AppliquerNature does the
    // reverse and selects the entry from the letter, so the objects must stay QString.
    FNatureArticle->AddItem(QStringLiteral("Patrimoine"), QStringLiteral("P"));
    FNatureArticle->AddItem(QStringLiteral("Consommable"), QStringLiteral("C"));
    FNatureArticle->AddItem(QStringLiteral("Autre"), QStringLiteral("A"));
    FNatureArticle->OnEditValueChanged = [this](QObject *) {
        if (flgDataChg() || FNatureArticle->ItemIndex() < 0)
            return;
        PasserEnEdition();
        FArticles->FieldByName(QStringLiteral("INVENTORIE"))
            ->SetAsString(std::any_cast<QString>(FNatureArticle->ItemObject(FNatureArticle->ItemIndex())));
    };
    FTabDescription->AddItem(QStringLiteral("itmNature"), FNatureArticle, QStringLiteral("Nature article"));
    FTokens = Texte(this, QStringLiteral("Tokens"));
    FTabDescription->AddItem(QStringLiteral("itmTokens"), FTokens, QStringLiteral("Mots clés"));
    FDesA = new TKvMemo(this);
    FDesA->setObjectName(QStringLiteral("Des_A"));
    FDesA->setMaximumHeight(70);
    FTabDescription->AddItem(QStringLiteral("itmDesA"), FDesA, QStringLiteral("Déscription"));
    FFicheTechnique = new TKvMemo(this);
    FFicheTechnique->setObjectName(QStringLiteral("FicheTechnique"));
    // Routes the memo's focus events to eventFilter, which turns the window shortcuts off while
    // the sheet is being typed.
    FFicheTechnique->installEventFilter(this);
    TLayoutItem *fiche = FTabDescription->AddItem(QStringLiteral("itmFicheTechnique"), FFicheTechnique,
                                                  QStringLiteral("Fiche technique"));
    fiche->SetAlignVert(avClient);

    ConstruireStock(FTabStock);

    // "Autre"
    FCPNocompte = new Tkv7DBPopupEditComptable(this);
    FCPNocompte->setObjectName(QStringLiteral("CPNocompte"));
    FCPNocompte->setMaxLength(20);
    FTabAutre->AddItem(QStringLiteral("itmCPNocompte"), FCPNocompte, QStringLiteral("Compta compte"));
    CreerGroupeComptesDetail(FTabAutre);
    TLayoutGroup *dims = FTabAutre->AddGroup(QStringLiteral("grpDimensions"));
    dims->SetDirection(ldHorizontal);
    dims->SetShowBorder(false);
    dims->SetShowCaption(false);
    // These editors are not kept in members; their object names link them to LONGUEUR, LARGEUR and
    // HAUTEUR in InitComponent's binding table.
    for (const auto &[name, caption] : {std::pair{"Longueur", "Longueur"}, std::pair{"Largeur", "Largeur"},
                                        std::pair{"Hauteur", "Hauteur"}})
        dims->AddItem(QStringLiteral("itm") + QLatin1String(name), Nombre(this, QLatin1String(name)),
                      QLatin1String(caption));
    TLayoutGroup *codes =
        FTabAutre->AddGroup(QStringLiteral("grpCodesBarres"), QStringLiteral("Codes à barres"));
    // The order follows CODEABARRE to CODEABARRE4. FCodesBarres is filled by this index and read
    // by the scan handler with the index of ChampsCodeBarre.
    const char *const nomsCodes[] = {"Codebarre", "CodeBarre2", "CodeBarre3", "CodeBarre4"};
    const char *const quantites[][2] = {{"QteUnite", "Qté / unité"},
                                        {"Qutcarton", "Qté/carton"},
                                        {"QutSachet", "Qté/sachet"},
                                        {"QutPalette", "Qté/palette"}};
    for (int i = 0; i < 4; ++i) {
        TLayoutGroup *g = codes->AddGroup(QStringLiteral("grpCodeBarre%1").arg(i + 1));
        g->SetDirection(ldHorizontal);
        g->SetShowBorder(false);
        g->SetShowCaption(false);
        FCodesBarres[size_t(i)] = Texte(this, QLatin1String(nomsCodes[i]), 80);
        g->AddItem(QStringLiteral("itm") + QLatin1String(nomsCodes[i]), FCodesBarres[size_t(i)],
                   i == 0 ? QStringLiteral("Code barre") : QString());
        TKvCalcEdit *q = Nombre(this, QLatin1String(quantites[i][0]));
        // This quantity has no entry in the binding table, so the value shown is a constant and is
        // not saved.
        if (i == 0) {
            // The unit is always one piece.
            q->SetEditValue(1.0);
            q->setReadOnly(true);
        }
        g->AddItem(QStringLiteral("itm") + QLatin1String(quantites[i][0]), q,
                   QString::fromUtf8(quantites[i][1]));
    }
    TLayoutGroup *rub = FTabAutre->AddGroup(QStringLiteral("grpRubrique"));
    rub->SetDirection(ldHorizontal);
    rub->SetShowBorder(false);
    rub->SetShowCaption(false);
    FRubrique = Texte(this, QStringLiteral("cbbrubrique"), 50);
    rub->AddItem(QStringLiteral("itmRubrique"), FRubrique, QStringLiteral("Rubrique"));
    FRayonnage = Texte(this, QStringLiteral("Rayonnage"), 50);
    rub->AddItem(QStringLiteral("itmRayonnage"), FRayonnage, QStringLiteral("Rayonnage"));
    TLayoutGroup *divers = FTabAutre->AddGroup(QStringLiteral("grpDivers"));
    divers->SetDirection(ldHorizontal);
    divers->SetShowBorder(false);
    divers->SetShowCaption(false);
    divers->AddItem(QStringLiteral("itmFlag"), Texte(this, QStringLiteral("Flag"), 20),
                    QStringLiteral("Ident"));
    divers->AddItem(QStringLiteral("itmQutMax"), Nombre(this, QStringLiteral("QutMax")),
                    QStringLiteral("Qut Max"));
    divers->AddItem(QStringLiteral("itmQuantiteGratuite"), Nombre(this, QStringLiteral("QuantiteGratuite")),
                    QStringLiteral("Qut Gratuite"));

    // "Image"
    FImage = new TKvImageEdit(this);
    FImage->setObjectName(QStringLiteral("Image"));
    FImage->setMinimumSize(200, 200);
    FMenuImage = new Tkv7PopupMenuImage(this);
    FMenuImage->SetImage(FImage);
    TLayoutItem *img = FTabImage->AddItem(QStringLiteral("itmImage"), FImage);
    img->SetShowCaption(false);
    img->SetAlignHorz(ahClient);
    img->SetAlignVert(avClient);

    // Suggestions while typing.
    const std::pair<QWidget *, QString> suggestions[] = {
        {FDesignation, SqlSuggestion(QStringLiteral("designation"), QStringLiteral("des"))},
        {FReference, SqlSuggestion(QStringLiteral("reference"), QStringLiteral("par"))},
        {FUnite, SqlSuggestion(QStringLiteral("unite"), QStringLiteral("par"))},
        {FFabricant, SqlSuggestion(QStringLiteral("fabricant"), QStringLiteral("par"))},
        {FCodedouane, SqlSuggestion(QStringLiteral("codedouane"), QStringLiteral("par"))},
        {FRayonnage, SqlSuggestion(QStringLiteral("rayonnage"), QStringLiteral("par"))},
        {FRubrique, QLatin1String(SqlSuggestionRubrique)}};
    // Gives each editor its own completer and query. The completer's model starts empty and is
    // refilled from the database while the user types.
    for (const auto &[w, sql] : suggestions) {
        auto *edit = static_cast<QLineEdit *>(w);
        auto *c = new QCompleter(new QStringListModel(edit), edit);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        // The query matches the typed text anywhere in the value; with the default prefix match
        // the completer would hide many of the rows it returned.
        c->setFilterMode(Qt::MatchContains);
        edit->setCompleter(c);
        FSuggestions.insert(edit, c);
        // The table of queries is local to this method, while the handler runs long afterwards, so
        // the lambda needs its own copy of the text.
        const QString texte = sql;
        // textEdited fires for typing but not when a dataset or the code sets the text, so loading
        // an article sends no queries. Fewer than four characters ask nothing: "abc" is ignored,
        // "abcd" starts a search.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, texte](const QString &t) {
            if (flgDataChg() || t.size() < 4)
                return;
            // Remembers the query of the editor typed in last; it goes together with
            // FEditSuggestion, set by the next call, and both must describe the same editor.
            FsqlMruChange = texte;
            DemanderSuggestions(edit);
        });
    }
}

// Builds the VAT row, the price date selector, the price grid and the measure and tax fields. The
// rate editors are read-only because the rate follows the VAT category chosen in the combo beside
// each.
void TFrKvFicheArticle::ConstruireTarifs(TLayoutGroup *AOnglet) {
    TLayoutGroup *tva = AOnglet->AddGroup(QStringLiteral("grpTva"));
    tva->SetDirection(ldHorizontal);
    tva->SetShowBorder(false);
    tva->SetShowCaption(false);
    FCodetvavente = new TKvComboBox(this);
    FCodetvavente->setObjectName(QStringLiteral("Codetvavente"));
    FTvavente = Nombre(this, QStringLiteral("Tvavente"), QStringLiteral(",0.00"));
    FTvavente->setReadOnly(true);
    FCodeTvaAchat = new TKvComboBox(this);
    FCodeTvaAchat->setObjectName(QStringLiteral("CodeTvaAchat"));
    FTvaachat = Nombre(this, QStringLiteral("Tvaachat"), QStringLiteral(",0.00"));
    FTvaachat->setReadOnly(true);
    tva->AddItem(QStringLiteral("itmCodetvavente"), FCodetvavente, QStringLiteral("TVA vente"));
    tva->AddItem(QStringLiteral("itmTvavente"), FTvavente, QStringLiteral("%"));
    tva->AddItem(QStringLiteral("itmCodeTvaAchat"), FCodeTvaAchat, QStringLiteral("TVA achat"));
    tva->AddItem(QStringLiteral("itmTvaachat"), FTvaachat, QStringLiteral("%"));
    // Shared by both VAT combos: writes category id and rate together, so the article cannot hold
    // one category with the rate of another.
    auto tvaChoisie = [this](TKvComboBox *ACombo, const char *AChampTaux, const char *AChampCat,
                             bool AVente) {
        if (flgDataChg() || ACombo->ItemIndex() < 0)
            return;
        // RemplirTva stores this exact pair type with each entry; another type there would make
        // the cast throw.
        const auto [id, taux] =
            std::any_cast<std::pair<TGUID, double>>(ACombo->ItemObject(ACombo->ItemIndex()));
        PasserEnEdition();
        FArticles->FieldByName(QLatin1String(AChampCat))->SetAsGuid(id);
        FArticles->FieldByName(QLatin1String(AChampTaux))->SetAsFloat(taux);
        // A new sales rate changes the prices including tax in the grid, while the prices before
        // tax stay. The purchase rate does not enter the sale prices.
        if (AVente)
            RecalculerPrixTTC(taux);
    };
    // The helper is a local lambda, so it is captured by copy to outlive this method.
    FCodetvavente->OnEditValueChanged = [this, tvaChoisie](QObject *) {
        tvaChoisie(FCodetvavente, "TVAVENTE", "codetvavente_id", true);
    };
    FCodeTvaAchat->OnEditValueChanged = [this, tvaChoisie](QObject *) {
        tvaChoisie(FCodeTvaAchat, "TVAACHAT", "codetvaachat_id", false);
    };

    TLayoutGroup *prix = AOnglet->AddGroup(QStringLiteral("grpPrix"));
    prix->SetShowBorder(false);
    prix->SetShowCaption(false);
    prix->SetAlignVert(avClient);
    FDatePrix = new TKvComboBox(this);
    FDatePrix->setObjectName(QStringLiteral("DatePrix"));
    FDatePrix->SetTextHint(QStringLiteral("Recent"));
    // Selecting a date may save the card first, because pending prices belong to the date shown
    // until now. Errors are caught since the call comes from an editor event.
    FDatePrix->OnEditValueChanged = [this](QObject *) {
        if (flgDataChg())
            return;
        try {
            ChoisirDatePrix(FDatePrix->ItemIndex());
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    };
    prix->AddItem(QStringLiteral("itmDatePrix"), FDatePrix, QStringLiteral("Date prix"))
        ->SetAlignHorz(ahLeft);
    FViewTarif = new TKv7PgSqlGridView(this);
    FViewTarif->setObjectName(QStringLiteral("ViewTarif"));
    // The query returns one row per price category, which makes CODECAT a unique key for the grid.
    FViewTarif->SetKeyFieldName(QStringLiteral("CODECAT"));
    FViewTarif->SetSQL(QString::fromUtf8(SqlTarifs).split(QStringLiteral("\r\n")));
    // Describes one grid column; an empty Format means text, a filled one makes it a right-aligned
    // number with a calculator editor.
    struct TCol {
        const char *Champ;
        const char *Titre;
        const char *Format;
        bool Edition;
        bool Visible;
        const char *Hint;
    };
    // The field names must match the aliases of SqlTarifs. Hidden columns are still loaded:
    // SauverTarifs reads CODECAT from its hidden column to know which price category a row belongs
    // to.
    const TCol cols[] = {{"CATEGORIE", "Catégorie", "", false, true, "Catégorie des prix"},
                         {"DATEPRIX", "Date prix", "", false, true, ""},
                         {"PRIXHT", "Prix Ht", "#,0.00", true, true, ""},
                         {"PUTTC", "Prix Ttc", "#,0.00", true, true, ""},
                         {"MARGEBENEF", "Mage %", "#,0.00", true, true,
                          "Marge beneficiaire pour le calacul automatique des prix"},
                         {"COMMISTAUX", "Commission %", "#,0.00", true, true, ""},
                         {"MODECALCUL", "Mode de calcul", "", true, true, "Mode de calcul des prix de vente"},
                         {"CODECAT", "CODECAT", "", false, false, ""},
                         {"CODEART", "CODEART", "", false, false, ""},
                         {"ATTRIB", "ATTRIB", "", false, false, ""},
                         {"CODE", "CODE", "", false, false, ""}};
    for (const TCol &c : cols) {
        TGridColumn *col = FViewTarif->CreateColumn();
        // "ViewTarif" plus the field name is the key used by FindColumn throughout the price code,
        // for example ViewTarifPRIXHT.
        col->SetName(QStringLiteral("ViewTarif") + QLatin1String(c.Champ));
        col->SetCaption(QString::fromUtf8(c.Titre));
        col->SetHeaderHint(QString::fromUtf8(c.Hint));
        col->SetEditing(c.Edition);
        col->SetVisible(c.Visible);
        col->SetVisibleForCustomization(c.Visible);
        col->SetWidth(c.Visible ? 110 : 0);
        if (*c.Format) {
            col->SetEditorKind(TGridEditorKind::Calc);
            col->SetValueType(TGridValueType::Float);
            col->SetDisplayFormat(QLatin1String(c.Format));
            col->SetAlignment(TGridAlign::Right);
        }
    }
    FViewTarif->FindColumn(QStringLiteral("ViewTarifCATEGORIE"))->SetWidth(160);
    FViewTarif->FindColumn(QStringLiteral("ViewTarifDATEPRIX"))->SetEditorKind(TGridEditorKind::Date);
    TGridColumn *mode = FViewTarif->FindColumn(QStringLiteral("ViewTarifMODECALCUL"));
    mode->SetEditorKind(TGridEditorKind::ComboBox);
    // The calculation mode lives in the grid as text beginning with its number. ModeCalculDeTexte
    // turns it back into an integer for calculating and saving, so these entries and the texts in
    // SqlTarifs have to agree.
    mode->Properties().Items = TextesModesCalcul();
    mode->SetWidth(260);
    // A row appended here would have no price category and could never be saved.
    FViewTarif->OptionsData().Appending = false;
    FViewTarif->OptionsData().Inserting = false;
    FViewTarif->OptionsData().Deleting = false;
    FViewTarif->OptionsSelection().CellSelect = true;
    FViewTarif->OptionsSelection().MultiSelect = true;
    FViewTarif->OptionsSelection().CheckBoxIndicator = true;
    FViewTarif->OptionsView().GroupByBox = false;
    FViewTarif->FindPanel().InfoText = QStringLiteral("Chercher");
    FViewTarif->Navigator().Visible = true;
    FViewTarif->Navigator().InfoPanelVisible = true;
    FViewTarif->Navigator().InfoPanelDisplayMask = QStringLiteral("[RecordIndex] / [RecordCount]");
    FViewTarif->OptionsChanged();
    // Edits by the user lead to TarifModifie, which fills the dependent price cells. Those writes
    // happen under the guard and so do not come back here.
    FViewTarif->OnEditValueChanged = [this](TGridTableView *, TGridColumn *c, int r, const QVariant &) {
        if (flgDataChg())
            return;
        TarifModifie(c, r);
    };
    // Both objects are watched because a table view receives wheel events on its viewport, whereas
    // keyboard focus goes to a widget itself.
    FViewTarif->Table()->viewport()->installEventFilter(this);
    FViewTarif->installEventFilter(this);
    TLayoutItem *it = prix->AddItem(QStringLiteral("itmViewTarif"), FViewTarif);
    it->SetShowCaption(false);
    it->SetAlignHorz(ahClient);
    it->SetAlignVert(avClient);

    TLayoutGroup *mesures = AOnglet->AddGroup(QStringLiteral("grpMesures"));
    mesures->SetDirection(ldHorizontal);
    mesures->SetShowBorder(false);
    mesures->SetShowCaption(false);
    TLayoutGroup *mesure = mesures->AddGroup(QStringLiteral("grpMesure"), QStringLiteral("Mesure"));
    mesure->SetDirection(ldHorizontal);
    mesure->AddItem(QStringLiteral("itmPoids"), Nombre(this, QStringLiteral("Poids")),
                    QStringLiteral("Poids"));
    mesure->AddItem(QStringLiteral("itmVolume"), Nombre(this, QStringLiteral("Volume")),
                    QStringLiteral("Volume"));
    FCodedouane = Texte(this, QStringLiteral("Codedouane"), 35);
    mesure->AddItem(QStringLiteral("itmCodedouane"), FCodedouane, QStringLiteral("Pos.tarifaire"));
    TLayoutGroup *taxe = mesures->AddGroup(QStringLiteral("grpTaxe"), QStringLiteral("Taxe (%)"));
    taxe->SetDirection(ldHorizontal);
    taxe->AddItem(QStringLiteral("itmTaxepoids"), Nombre(this, QStringLiteral("Taxepoids")),
                  QStringLiteral("Taxe sur le poids"));
    taxe->AddItem(QStringLiteral("itmTaxevolume"), Nombre(this, QStringLiteral("Taxevolume")),
                  QStringLiteral("Taxe sur le volume"));
    taxe->AddItem(QStringLiteral("itmTaxe"), Nombre(this, QStringLiteral("Taxe")),
                  QStringLiteral("Taxe douanière"));
    TLayoutGroup *unit = AOnglet->AddGroup(QStringLiteral("grpTaxesUnite"));
    unit->SetDirection(ldHorizontal);
    unit->SetShowBorder(false);
    unit->SetShowCaption(false);
    unit->AddItem(QStringLiteral("itmTAXEUNIP"), Nombre(this, QStringLiteral("TAXEUNIP")),
                  QStringLiteral("Taxe U.P"));
    unit->AddItem(QStringLiteral("itmTAXEUNIQ"), Nombre(this, QStringLiteral("TAXEUNIQ")),
                  QStringLiteral("Taxe U.Q"));
}

// Builds one card per stock row. Only the initial figures, the safety stock and the inventory can
// be edited; the current quantities and costs are shown for information.
void TFrKvFicheArticle::ConstruireStock(TLayoutGroup *AOnglet) {
    FStockView = new TKvCardView(this);
    FStockView->setObjectName(QStringLiteral("stockview"));
    FStockView->SetDataSource(FdsStocks.get());
    struct TItem {
        const char *Nom;
        const char *Champ;
        const char *Titre;
        const char *Format; // "" text, "d" date, "dt" date and time, else a number mask
        bool Visible;
        bool Edition;
        bool Achat; // a purchase value, hidden when the group hides purchase prices
    };
    const QString monnaie = QStringLiteral(",0.00;-,0.00");
    // The second member must match an alias of SqlStocks. Rows flagged as purchase values are
    // tagged for MasquerAchat, and the hidden ones keep keys such as CATSTOCK available in the
    // view.
    const TItem items[] = {
        {"stockviewCODE", "id", "id", "", false, false, false},
        {"StockviewCATSTOCK", "CATSTOCK", "CATSTOCK", "", false, false, false},
        {"stockviewCATEGORIE", "CATEGORIE", "Catégorie", "", true, false, false},
        {"StockviewNUMFACT", "NUMFACT", "No Doc", "", false, false, false},
        {"StockviewMARQUE", "MARQUE", "Marque", "", false, false, false},
        {"StockviewLOT", "LOT", "N° Lot", "", true, false, false},
        {"stockviewDATEINIT", "DATEINIT", "Date initiale", "dt", true, false, false},
        {"stockviewSTOCKINIT", "STOCKINIT", "stock initial", "#,0.#####", true, true, false},
        {"stockviewCUMPINIT", "CUMPINIT", "Cump initial", ",0.00;-,0.00", true, true, true},
        {"stockviewVALEURINIT", "VALEURINIT", "Valeur initiale", ",0.00;-,0.00", true, true, true},
        {"stockviewSTOCKSECURITE", "STOCKSECURITE", "Stock sécurité", "#,0.#####", true, true, false},
        {"stockviewPUACHATINIT", "PUACHATINIT", "P.U.A initial", ",0.00;-,0.00", true, true, true},
        {"StockviewCUACHATINIT", "CUACHATINIT", "C.U.A Initial", ",0.00;-,0.00", true, true, true},
        {"stockviewPUADEVISEINIT", "PUADEVISEINIT", "P.U.A € initial", ",0.00;-,0.00", true, true, true},
        {"stockviewDATEACTUEL", "DATEACTUEL", "Date finale", "d", true, false, false},
        {"stockviewSTOCKACTUEL", "STOCKACTUEL", "Stock final", "#,0.#####", true, false, false},
        {"stockviewCUMP", "CUMP", "Cump final", ",0.00;-,0.00", true, false, true},
        {"stockviewVALEURACTUEL", "VALEURACTUEL", "Valeur finale", ",0.00;-,0.00", true, false, true},
        {"stockviewPUACHAT", "PUACHAT", "P.U.A", ",0.00;-,0.00", true, false, true},
        {"stockviewCUACHAT", "CUACHAT", "C.U.A", ",0.00;-,0.00", true, false, true},
        {"stockviewPUADEVISE", "PUADEVISE", "P.U.A € ", "#,0.#####", true, false, true},
        {"stockviewINVENTAIRE", "INVENTAIRE", "Inventaire", "#,0.#####", true, true, false},
        {"StockviewATTRIB", "ATTRIB", "ATTRIB", "", false, false, false},
        {"StockviewCODEART", "CODEART", "CODEART", "", false, false, false},
        {"StockviewCODEMARK", "CODEMARK", "CODEMARK", "", false, false, false},
        {"StockviewCODELOT", "CODELOT", "CODELOT", "", false, false, false},
        {"StockviewETAT", "ETAT", "ETAT", "", false, false, false}};
    for (const TItem &i : items) {
        TGridColumn *c =
            FStockView->AddItem(QLatin1String(i.Nom), QLatin1String(i.Champ), QString::fromUtf8(i.Titre));
        c->SetVisible(i.Visible);
        c->SetEditing(i.Edition);
        // Tag 1 is the mark MasquerAchat looks for when it hides purchase figures; 0 leaves the
        // item as it is.
        c->SetTag(i.Achat ? 1 : 0);
        const QLatin1String f(i.Format);
        if (f == QLatin1String("d") || f == QLatin1String("dt")) {
            c->SetEditorKind(TGridEditorKind::Date);
            c->Properties().ShowTime = f == QLatin1String("dt");
            // Text shown for a missing date, with a different wording for date-and-time and
            // date-only items. It is captured by value, as the handler outlives the loop.
            const QString vide =
                f == QLatin1String("dt") ? QStringLiteral("Non définie") : QStringLiteral("Nom définie");
            c->SetOnGetDisplayText(
                [vide](TGridColumn *, int, QString &t) {
                    if (t.isEmpty())
                        t = vide;
                },
                this);
        } else if (!f.isEmpty()) {
            c->SetEditorKind(TGridEditorKind::Calc);
            c->SetValueType(TGridValueType::Float);
            c->SetDisplayFormat(QString::fromLatin1(i.Format));
            c->SetAlignment(TGridAlign::Right);
        }
    }
    (void)monnaie;
    // Marks the card as modified unless it is read-only, then lets StockModifie complete the row.
    // Reloads run under the guard and are not counted as edits.
    FStockView->OnEditValueChanged = [this](TKvCardView *, TGridColumn *c, int r, const QVariant &) {
        if (flgDataChg())
            return;
        if (!Getreadonly())
            SetModifiedByUser(true);
        StockModifie(c, r);
    };
    // The card view reports its focus itself, so it needs no event filter to switch the window
    // shortcuts off and on.
    FStockView->OnFocusChanged = [](TKvCardView *, bool AFocus) {
        if (AFocus)
            DesactiverRaccourcis();
        else
            ActiverRaccourcis();
    };
    TLayoutItem *it = AOnglet->AddItem(QStringLiteral("itmStockView"), FStockView);
    it->SetShowCaption(false);
    it->SetAlignHorz(ahClient);
    it->SetAlignVert(avClient);
}

// Creates the five detailed account editors once; a second call finds the group and returns, which
// keeps the editors' names unique. The group starts folded.
void TFrKvFicheArticle::CreerGroupeComptesDetail(TLayoutGroup *AOnglet) {
    if (FGrpComptesDetail)
        return;
    FGrpComptesDetail = AOnglet->AddGroup(
        QStringLiteral("grpComptesDetail"),
        QStringLiteral("Comptes comptables détaillés (production / inventaire permanent)"), 1);
    FGrpComptesDetail->SetDirection(ldVertical);
    FGrpComptesDetail->SetAlignHorz(ahClient);
    FGrpComptesDetail->SetButtonsVisible(true);
    FGrpComptesDetail->SetExpanded(false);
    // Each entry holds object name, caption and hint. The order (stock, purchase, sale, variation,
    // consumption) is also the column order in ChargerComptesDetail and SauverComptesDetail, which
    // address the editors by index.
    const char *const comptes[][3] = {
        {"FCpStock", "Compte de stock (3x)",
         "Compte de stock SCF (ex. 355 Produits finis, 351 Semi-finis, 31 Matières premières)"},
        {"FCpAchat", "Compte d'achat (38/60)",
         "Compte d'achat SCF (ex. 380 Marchandises, 381 Matières, 607 Fournitures)"},
        {"FCpVente", "Compte de vente (70)",
         "Compte de vente SCF (ex. 701 Produits finis, 700 Marchandises, 706 Prestations)"},
        {"FCpVariation", "Compte de variation (72)",
         "Compte de variation de stock SCF (ex. 724 Variation de stocks de produits, 723 En-cours)"},
        {"FCpConsommation", "Compte de consommation (601/602)",
         "Compte de consommation en production (ex. 601 Matières premières, 602 Autres approvisionnements)"}};
    for (int i = 0; i < 5; ++i) {
        auto *e = new Tkv7PopupEditComptable(this);
        e->setObjectName(QLatin1String(comptes[i][0]));
        e->setMaxLength(20);
        e->setToolTip(QString::fromUtf8(comptes[i][2]));
        // These editors are not bound to a dataset, so the flag set here is the sole sign that
        // article_compta has to be written.
        e->OnEditValueChanged = [this](QObject *) {
            if (flgDataChg())
                return;
            FComptesDetailModifies = true;
            if (!Getreadonly())
                SetModifiedByUser(true);
        };
        FComptes[size_t(i)] = e;
        FGrpComptesDetail
            ->AddItem(QStringLiteral("itm") + QLatin1String(comptes[i][0]), e,
                      QString::fromUtf8(comptes[i][1]))
            ->SetHint(QString::fromUtf8(comptes[i][2]));
    }
}

// Connects the screen to the database: statements for the three datasets, database handles for the
// pickers and the grid, then the editor bindings. It opens nothing; CreateFrame and Actualiser do
// that.
void TFrKvFicheArticle::InitComponent() {
    TKvPgDataBase *db = GetFactDatabase();
    FArticles->SetDatabase(db);
    FArticles->SetSQL(SqlSelectArticle());
    FArticles->SetSQLInsert(SqlInsertArticle());
    FArticles->SetSQLUpdate(SqlUpdateArticle());
    // Deleting stamps datesuppression and keeps the row. The null test leaves the date of an
    // earlier deletion untouched.
    FArticles->SetSQLDelete(QStringLiteral(
        "UPDATE ARTICLE SET datesuppression = CURRENT_TIMESTAMP WHERE id = :id AND datesuppression IS NULL"));
    FMedia->SetDatabase(db);
    FMedia->SetSQL(
        QStringLiteral("SELECT id, article_id, IMAGE, FICHETECHNIQUE FROM MEDIA_ARTICLE WHERE article_id = "
                       ":article_id AND datesuppression IS NULL"));
    FMedia->SetSQLInsert(QString::fromUtf8(SqlInsertMedia));
    FMedia->SetSQLUpdate(QString::fromUtf8(SqlUpdateMedia));
    FMedia->SetSQLDelete(QStringLiteral("UPDATE MEDIA_ARTICLE SET datesuppression = CURRENT_TIMESTAMP WHERE "
                                        "id = :id AND datesuppression IS NULL"));
    FStocks->SetDatabase(db);
    // The row number serves as key because id is not usable as one: it is null where the article
    // has no initial stock, and several brands or lots can come from the same document.
    FStocks->SetKeyFieldName(QStringLiteral("rn"));
    FStocks->SetSQL(QString::fromUtf8(SqlStocks));
    // The rows take the user's figures as cached changes; the save hands the changed ones to
    // addstockinit (SauverStocksInitiaux), which is what an update of a row means here.
    FStocks->SetSQLUpdate(QStringLiteral(
        "SELECT addstockinit(public.get_current_period_id(), :CATSTOCK, :CODEART, :CODEMARK, :CODELOT, "
        ":STOCKINIT, "
        ":VALEURINIT, :PUACHATINIT, :CUACHATINIT, :PUADEVISEINIT, :STOCKSECURITE, :INVENTAIRE)"));
    // The price grid runs its own query, so it takes the database directly instead of going
    // through a dataset.
    FViewTarif->SetDatabase(db);
    FCatArticles->Properties().SetDatabase(db);
    FCatArticles->Properties().SetKvPropStore(kvSt());
    FCPNocompte->Properties().SetDatabase(db);
    for (Tkv7PopupEditComptable *e : FComptes)
        e->Properties().SetDatabase(db);

    // Bound editors.
    const std::pair<const char *, const char *> lies[] = {{"Designation", "DESIGNATION"},
                                                          {"Codearticle", "CODEARTICLE"},
                                                          {"Reference", "REFERENCE"},
                                                          {"Unite", "UNITE"},
                                                          {"Fabricant", "FABRICANT"},
                                                          {"Codedouane", "CODEDOUANE"},
                                                          {"Rayonnage", "RAYONNAGE"},
                                                          {"cbbrubrique", "RUBRIQUE"},
                                                          {"Flag", "FLAG"},
                                                          {"Codebarre", "CODEABARRE"},
                                                          {"CodeBarre2", "CODEABARRE2"},
                                                          {"CodeBarre3", "CODEABARRE3"},
                                                          {"CodeBarre4", "CODEABARRE4"},
                                                          {"CPNocompte", "CPNUMERO"},
                                                          {"Tvavente", "TVAVENTE"},
                                                          {"Tvaachat", "TVAACHAT"},
                                                          {"Qutcarton", "QUTCARTON"},
                                                          {"QutSachet", "QUTSACHET"},
                                                          {"QutPalette", "QUTPALETTE"},
                                                          {"Poids", "POIDS"},
                                                          {"Volume", "VOLUME"},
                                                          {"Taxepoids", "TAXEPOIDS"},
                                                          {"Taxevolume", "TAXEVOLUME"},
                                                          {"Taxe", "TAXE"},
                                                          {"TAXEUNIP", "TAXEUNIP"},
                                                          {"TAXEUNIQ", "TAXEUNIQ"},
                                                          {"Longueur", "LONGUEUR"},
                                                          {"Largeur", "LARGEUR"},
                                                          {"Hauteur", "HAUTEUR"},
                                                          {"QutMax", "QUTMAX"},
                                                          {"QuantiteGratuite", "QUTGRATUITE"},
                                                          {"Des_A", "DESA"}};
    // Pairs an object name with a field of the article row. The C++ cast picks the editor among
    // objects of that name, and the search stops at the first one; a name without an editor is
    // passed over silently, so check this table after renaming an editor.
    for (const auto &[nom, champ] : lies)
        for (QObject *o : findChildren<QObject *>(QLatin1String(nom)))
            if (auto *e = dynamic_cast<TCustomEdit *>(o)) {
                e->SetDataBinding(FdsArticles.get(), QLatin1String(champ));
                break;
            }
    // The picture belongs to the media row, which has its own dataset and is saved separately from
    // the article.
    FImage->SetDataBinding(FdsMedia.get(), QStringLiteral("IMAGE"));
    FFicheTechnique->SetDataBinding(FdsMedia.get(), QStringLiteral("FICHETECHNIQUE"));
    FTokens->SetDataBinding(FdsMedia.get(), QStringLiteral("FICHETECHNIQUE"));
}

// ---------------------------------------------------------------------------------------------
// Opening and refresh

void TFrKvFicheArticle::CreateFrame() {
    // Done before the base builds the frame, so that type, code format and default rates are known
    // when rows are opened or inserted. With false, an existing article's own category takes
    // precedence over the one passed in.
    LireCategorie(false);
    TFrBaseFiche::CreateFrame();
    FOnglets->SetItemIndex(0);
    {
        const TDataChgGuard g(CompteurDataChg());
        // Supplies the price query's parameters. It reads the article id and FdatePrix from the
        // frame when called, so changing the date takes just a new FdatePrix and a refill.
        FViewTarif->NeedParam([this](TKvPgSql &q) {
            q.ParamByName(QStringLiteral("codeart"))->SetAsGuid(FInfo->Id());
            // Zero and negative dates mean "Actuel" and become null, which the query replaces with
            // now().
            if (Info()->FdatePrix > 0)
                q.ParamByName(QStringLiteral("dateprix"))->SetAsDateTimeTZ(Info()->FdatePrix);
            else
                q.ParamByName(QStringLiteral("dateprix"))->SetNull();
        });
        // This also resets FdatePrix to -1, so the card opens on the current prices.
        RemplirDatesPrix();
        FScan->SetActive(true);
        // The VAT lists must be filled before Actualiser selects the article's two categories in
        // them.
        RemplirTva();
        OuvrirArticle(FInfo->Id());
        // Without an id nothing was found to edit, so both datasets get a new row. Appending to
        // FArticles runs articlesAfterInsert, which gives the row its id and defaults.
        if (FInfo->Id().IsEmpty()) {
            FMedia->Append();
            FArticles->Append();
        }
        Actualiser(FInfo->Id());
    }
    // Filling and inserting may have raised the modified flag; it is cleared last, so closing an
    // untouched card is not treated as a change.
    SetModifiedByUser(false);
}

// Points article and media datasets at the same id, closing each before its parameter changes.
// Both stay open when no row matches, ready for an Append.
void TFrKvFicheArticle::OuvrirArticle(const TGUID &AId) {
    FArticles->Close();
    FArticles->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
    FArticles->Open();
    FMedia->Close();
    FMedia->ParamByName(QStringLiteral("article_id"))->SetAsGuid(AId);
    FMedia->Open();
}

// Refreshes lists, visibility and figures around the current row. It is also called after a
// category change with edits pending, so it opens the article only when the dataset is closed and
// spares prices and stocks that hold unsaved input.
void TFrKvFicheArticle::Actualiser(const TGUID &AId) {
    const TDataChgGuard g(CompteurDataChg());
    RemplirDepots();
    // Shows the category without calling ChoisirCategorie; the guard above makes that method
    // return at once.
    if (!FInfo->CodeCat().IsEmpty())
        FCatArticles->SetKeyFieldValue(GUIDToString(FInfo->CodeCat()));
    AppliquerTypeArticle();
    RemplirSousCategories();
    // Reopening an active dataset here would throw away the user's pending edits. An article that
    // is not found is not put into edit state.
    if (!AId.IsEmpty() && !FArticles->Active()) {
        OuvrirArticle(AId);
        if (!FArticles->IsEmpty())
            FArticles->Edit();
    }
    AppliquerNature();
    if (FArticles->Active()) {
        // The combos are not bound to the dataset, so their selection is set from the row by hand.
        SelectionnerParId(FCodetvavente, FArticles->FieldByName(QStringLiteral("codetvavente_id"))->AsGuid());
        SelectionnerParId(FCodeTvaAchat, FArticles->FieldByName(QStringLiteral("codetvaachat_id"))->AsGuid());
    }
    FDerniereSaisieCode = FCodearticle->text();
    // Refilling the grid would overwrite prices typed but not yet saved; the same reasoning
    // protects the stock cards below.
    if (!TarifsModifies())
        ActualiserTarifs();
    if (!StocksModifies())
        ChargerStocks();
    // For a new article the row already has its generated id, which is passed on. No account row
    // normally exists under it, so the call then serves to empty the editors and reset their flag.
    ChargerComptesDetail(!AId.IsEmpty() || !FArticles->Active()
                             ? AId
                             : FArticles->FieldByName(QStringLiteral("id"))->AsGuid());
}

// The base closes first; the two datasets it does not own are closed here under the guard, and the
// card view is reloaded so it no longer shows the old rows.
void TFrKvFicheArticle::FermerDonnees() {
    TFrBaseFiche::FermerDonnees();
    AvecDataChg([this] {
        FMedia->Close();
        FStocks->Close();
        FStockView->Recharger();
    });
}

// Loads the category's type, code format and default rates into the parameters. An existing
// article is looked up through its own row unless AForcerParametres is set, which ChoisirCategorie
// does so that the newly picked category wins over the stored one. With neither an id nor a
// category nothing changes.
void TFrKvFicheArticle::LireCategorie(bool AForcerParametres) {
    std::unique_ptr<TKvPgSql> q;
    if (!FInfo->Id().IsEmpty() && !AForcerParametres) {
        q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select ca.id, ca.typex, ca.fmtCode, ca.tvavente, ca.tvaachat, ca.codetvavente_id, "
                "ca.codetvaachat_id, ca.cpnumero from article a join catarticle ca on ca.id = a.codecat_id "
                "where a.id = :id"),
            true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(FInfo->Id());
    } else if (!FInfo->CodeCat().IsEmpty()) {
        q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select ca.id, ca.typex, ca.fmtCode, ca.tvavente, ca.tvaachat, ca.codetvavente_id, "
                "ca.codetvaachat_id, ca.cpnumero from catarticle ca where ca.id = :catart_id"),
            true);
        q->ParamByName(QStringLiteral("catart_id"))->SetAsGuid(FInfo->CodeCat());
    } else {
        return;
    }
    q->Execute();
    // When no row is found the previous parameters stay, and the visibility below is applied from
    // them.
    if (!q->Eof()) {
        TFicheArticleInfoParams *i = Info();
        // Both queries list the same eight columns in the same order, which is what lets one set
        // of indexes, 0 to 7, serve either of them.
        i->SetCodeCatId(q->AsUuid(0));
        i->SetTypeX(q->AsInt32(1));
        i->FFormatCode = q->AsString(2);
        i->tvavente = q->AsFloat64(3);
        i->tvaachat = q->AsFloat64(4);
        i->Codetvavente_id = q->AsUuid(5);
        i->Codetvaachat_id = q->AsUuid(6);
        i->cpnumero = q->AsString(7);
        FCodearticle->Button(0)->setToolTip(
            QStringLiteral("Recalculer le compteur du code article avec le format: ") + i->FFormatCode);
    }
    AppliquerTypeArticle();
}

// Shows or hides fields, groups and tabs for the article type; a missing type is treated as 0. The
// result matters beyond display: a hidden stock tab or price group also stops the loading and
// saving of that part.
void TFrKvFicheArticle::AppliquerTypeArticle() {
    const TVisibiliteArticle v = VisibiliteParType(FInfo->TypeX().value_or(0));
    TLayoutControl *l = LayoutBase();
    l->FindItem(QStringLiteral("itmCodeTvaAchat"))->SetVisible(v.TvaAchat);
    l->FindItem(QStringLiteral("itmTvaachat"))->SetVisible(v.TvaAchat);
    l->FindItem(QStringLiteral("itmCodetvavente"))->SetVisible(v.TvaVente);
    l->FindItem(QStringLiteral("itmTvavente"))->SetVisible(v.TvaVente);
    l->FindGroup(QStringLiteral("grpTva"))->SetVisible(v.LigneTva());
    FTabStock->SetVisible(v.OngletStock);
    l->FindGroup(QStringLiteral("grpPrix"))->SetVisible(v.Tarifs);
    l->FindGroup(QStringLiteral("grpMesure"))->SetVisible(v.Mesures);
    l->FindGroup(QStringLiteral("grpTaxe"))->SetVisible(v.Mesures);
    // Runs after its two subgroups have been set, because it works from their visibility.
    MasquerGroupesVides(l->FindGroup(QStringLiteral("grpMesures")));
}

// Rebuilds the depot list and selects the row's depot again, since clearing the entries loses the
// selection. Each entry carries its id for the change handler.
void TFrKvFicheArticle::RemplirDepots() {
    FcbDepot->BeginUpdate();
    FcbDepot->ClearItems();
    auto q = TKvPgSql::CreateRead(QStringLiteral("SELECT id, NOM FROM ARTDEPOT ORDER BY NOM"), true);
    for (q->Execute(); !q->Eof(); q->Next())
        FcbDepot->AddItem(q->AsString(1), q->AsUuid(0));
    FcbDepot->SetItemIndex(-1);
    if (FArticles->Active())
        SelectionnerParId(FcbDepot, FArticles->FieldByName(QStringLiteral("codeartdepot_id"))->AsGuid());
    FcbDepot->EndUpdate();
}

// Lists the subcategories of the current category only. Without a category the list stays empty,
// and the field is hidden whenever there is nothing to choose.
void TFrKvFicheArticle::RemplirSousCategories() {
    FCodesouscat->BeginUpdate();
    FCodesouscat->ClearItems();
    if (!FInfo->CodeCat().IsEmpty()) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT id, codecat_id, SOUSCATART, NOM, OBSERVATION, FLAG FROM SOUSCATARTICLE WHERE "
                "codecat_id = :codecat_id ORDER BY NOM"),
            true);
        q->ParamByName(QStringLiteral("codecat_id"))->SetAsGuid(FInfo->CodeCat());
        // Index 3 is NOM and 0 is id in the select above; changing the column list means changing
        // these numbers.
        for (q->Execute(); !q->Eof(); q->Next())
            FCodesouscat->AddItem(q->AsString(3), q->AsUuid(0));
    }
    FCodesouscat->SetItemIndex(-1);
    if (FArticles->Active())
        SelectionnerParId(FCodesouscat, FArticles->FieldByName(QStringLiteral("codesouscat_id"))->AsGuid());
    FCodesouscat->EndUpdate();
    LayoutBase()->FindItem(QStringLiteral("itmCodesouscat"))->SetVisible(FCodesouscat->ItemCount() > 0);
}

// Gives each VAT entry its id together with its rate, so choosing one can write both without
// another query.
void TFrKvFicheArticle::RemplirTva() {
    for (TKvComboBox *c : {FCodetvavente, FCodeTvaAchat}) {
        c->BeginUpdate();
        c->ClearItems();
        auto q = TKvPgSql::CreateRead(
            QStringLiteral("SELECT id, CATEGORIE, OBSERVATION, TVA, FLAG FROM CATTVA ORDER BY CATEGORIE"),
            true);
        for (q->Execute(); !q->Eof(); q->Next())
            c->AddItem(q->AsString(1) + QStringLiteral("  (") +
                           FormatFloat(QStringLiteral("0.00"), q->AsFloat64(3)) + QStringLiteral(" %)"),
                       std::pair<TGUID, double>(q->AsUuid(0), q->AsFloat64(3)));
        c->SetItemIndex(-1);
        c->EndUpdate();
    }
}

// Accepts both kinds of entry used here, a plain id and an id with a rate. The pointer form of
// any_cast answers null for the wrong type instead of throwing. An empty or unknown id clears the
// selection.
void TFrKvFicheArticle::SelectionnerParId(TKvComboBox *ACombo, const TGUID &AId) {
    int index = -1;
    for (int i = 0; i < ACombo->ItemCount() && index < 0; ++i) {
        const std::any &o = ACombo->ItemObject(i);
        if (const auto *g = std::any_cast<TGUID>(&o); g && *g == AId)
            index = i;
        else if (const auto *p = std::any_cast<std::pair<TGUID, double>>(&o); p && p->first == AId)
            index = i;
    }
    ACombo->SetItemIndex(AId.IsEmpty() ? -1 : index);
}

// Selects the entry whose letter equals INVENTORIE; an unknown or empty value leaves nothing
// selected rather than showing a wrong nature.
void TFrKvFicheArticle::AppliquerNature() {
    if (!FArticles->Active())
        return;
    const QString n = FArticles->FieldByName(QStringLiteral("INVENTORIE"))->AsString();
    int index = -1;
    for (int i = 0; i < FNatureArticle->ItemCount(); ++i)
        if (std::any_cast<QString>(FNatureArticle->ItemObject(i)) == n)
            index = i;
    FNatureArticle->SetItemIndex(index);
}

// A row being inserted must stay in that state, so Edit is called only when the dataset is in
// neither of the two writing states.
void TFrKvFicheArticle::PasserEnEdition() {
    if (FArticles->State() != dsEdit && FArticles->State() != dsInsert)
        FArticles->Edit();
}

// Looks for the dossier's user by name, ignoring case, and falls back to the id the database gives
// for the session. The callers test for an empty result before using it.
TGUID TFrKvFicheArticle::UtilisateurCourant() {
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("select coalesce((select id from UTILISATEURS where upper(USERNAME) = "
                       "upper(:usr) limit 1), public.get_current_user_id())"),
        true);
    q->ParamByName(QStringLiteral("usr"))->SetAsString(InfoUserDossier()->Username());
    q->Execute();
    return q->Eof() ? TGUID() : q->AsUuid(0);
}

// Fills a newly appended row from the category's defaults. It runs under the guard, so setting
// these fields does not count as input. The id is generated here, before anything is saved, which
// lets SauverFiche find the row again by its id afterwards.
void TFrKvFicheArticle::articlesAfterInsert() {
    const TDataChgGuard g(CompteurDataChg());
    TFicheArticleInfoParams *i = Info();
    // Despite its name the helper returns the field; the typed setter that follows does the
    // writing.
    auto set = [this](const char *AChamp) { return FArticles->FieldByName(QLatin1String(AChamp)); };
    set("id")->SetAsGuid(TGUID::New());
    const TGUID user = UtilisateurCourant();
    if (!user.IsEmpty())
        set("iduser_id")->SetAsGuid(user);
    if (!i->CodeCat().IsEmpty())
        set("codecat_id")->SetAsGuid(i->CodeCat());
    if (i->TypeX().has_value())
        set("TYPEX")->SetAsInteger(*i->TypeX());
    set("CODEARTICLE")->SetAsString(ProchainCodeArticle(false));
    // Marks the code just set as a preview. SauverFiche replaces it with a final one as long as
    // this flag is up.
    FAutoCodearticle = true;
    set("QUTCARTON")->SetAsFloat(1);
    set("UNITE")->SetAsString(QStringLiteral("U"));
    set("TVAACHAT")->SetAsFloat(i->tvaachat);
    set("TVAVENTE")->SetAsFloat(i->tvavente);
    // An empty VAT category is skipped so that the field stays null instead of holding an empty
    // GUID.
    if (!i->Codetvaachat_id.IsEmpty())
        set("codetvaachat_id")->SetAsGuid(i->Codetvaachat_id);
    if (!i->Codetvavente_id.IsEmpty())
        set("codetvavente_id")->SetAsGuid(i->Codetvavente_id);
    set("CPNUMERO")->SetAsString(i->cpnumero);
    FcbDepot->SetItemIndex(-1);
    FOnglets->SetItemIndex(0);
}

// ---------------------------------------------------------------------------------------------
// Codes

QString TFrKvFicheArticle::ProchainCodeArticle(bool AFinal) {
    // Builds the next code from the category's format, or from 'PR#####' when that is blank. The
    // preview reads the counter and adds 1 without moving it: a counter at 41 is shown as 42, and
    // two cards open at once can show the same code. The final form goes through next_code_format
    // on a write statement. Without a category the code is empty.
    if (FInfo->CodeCat().IsEmpty())
        return QString();
    const QString sql =
        AFinal ? QStringLiteral(
                     "SELECT fn_format_code(COALESCE(NULLIF(TRIM(c.fmtcode), ''), 'PR#####'), "
                     "next_code_format(public.get_current_noeud(), CAST(COALESCE(NULLIF(TRIM(c.fmtcode), "
                     "''), 'PR#####') AS varchar), 1, '', CURRENT_TIMESTAMP), '', CURRENT_TIMESTAMP) AS "
                     "next_code FROM CATARTICLE c WHERE c.id = :id")
               : QStringLiteral("SELECT fn_format_code(COALESCE(NULLIF(TRIM(c.fmtcode), ''), 'PR#####'), "
                                "compteur_lire(COALESCE(NULLIF(TRIM(c.fmtcode), ''), 'PR#####')) + 1, '', "
                                "CURRENT_TIMESTAMP) AS next_code FROM CATARTICLE c WHERE c.id = :id");
    // The statement kind follows the query: next_code_format changes the counter and needs the
    // write path, while the preview only reads.
    auto q = AFinal ? TKvPgSql::CreateWrite(sql, true) : TKvPgSql::CreateRead(sql, true);
    q->ParamByName(QStringLiteral("id"))->SetAsGuid(FInfo->CodeCat());
    q->Execute();
    return q->Eof() ? QString() : q->AsString(0);
}

// Returns to an automatic code: a fresh preview is shown and the flag makes the save draw the
// final one, replacing whatever was typed.
void TFrKvFicheArticle::CodeButtonClick() {
    if (Getreadonly())
        return;
    const TDataChgGuard g(CompteurDataChg());
    PasserEnEdition();
    FArticles->FieldByName(QStringLiteral("CODEARTICLE"))->SetAsString(ProchainCodeArticle(false));
    FAutoCodearticle = true;
    // Remembering the new text keeps editingFinished from treating the preview as something the
    // user typed.
    FDerniereSaisieCode = FCodearticle->text();
    SetModifiedByUser(true);
}

// Decides whether a typed code is kept. A free code stays and switches automatic numbering off; an
// empty or taken one is replaced by a preview and numbering is switched on again. An unusable
// category format raises an exception before any new code is set.
void TFrKvFicheArticle::VerifierCodeArticle() {
    FAutoCodearticle = false;
    PasserEnEdition();
    TField *code = FArticles->FieldByName(QStringLiteral("CODEARTICLE"));
    const QString valeur = code->AsString();
    bool prise = false;
    if (!valeur.isEmpty()) {
        // A code has to be unique among live articles of the same type and node. The article
        // itself is excluded by id, so saving it again with its own code is no conflict.
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "SELECT id FROM ARTICLE WHERE CODEARTICLE = :val AND id <> :id AND TYPEX = :typex AND NOEUD "
                "= public.get_current_noeud() AND datesuppression IS NULL"),
            true);
        q->ParamByName(QStringLiteral("val"))->SetAsString(valeur);
        q->ParamByName(QStringLiteral("id"))
            ->SetAsGuid(FArticles->FieldByName(QStringLiteral("id"))->AsGuid());
        q->ParamByName(QStringLiteral("typex"))->SetAsInteger(FInfo->TypeX().value_or(0));
        q->Execute();
        prise = !q->Eof();
    } else {
        // Leaves null in the field instead of an empty string, under the guard so that the
        // clearing is not seen as input.
        AvecDataChg([code] { code->Clear(); });
    }
    // Set before the warning opens: the dialog takes the focus, and a second editingFinished with
    // the same text must not start this check again.
    FDerniereSaisieCode = FCodearticle->text();
    if (valeur.isEmpty() || prise) {
        FAutoCodearticle = true;
        // Tested before asking for a new code, since no usable number could be built from such a
        // format.
        if (!FormatCodeUtilisable(Info()->FFormatCode))
            throw Exception(
                QStringLiteral("Le format du code article est vide ou incorrect.\rCorrigez la catégorie "
                               "article S.V.P"));
        Prompts::ShowWarning(QStringLiteral("Attention! Le code article existe déjà ou est vide.\rUne "
                                            "recherche du dernier code sera effectuée"));
        AvecDataChg([this, code] { code->SetAsString(ProchainCodeArticle(false)); });
        FDerniereSaisieCode = FCodearticle->text();
    }
}

// ---------------------------------------------------------------------------------------------
// Category change

void TFrKvFicheArticle::ChoisirCategorie(const TGUID &ACatId) {
    // Ignores program changes, an emptied picker and the category already in use, so refreshing
    // the picker has no effect on the row.
    if (flgDataChg() || ACatId.IsEmpty() || ACatId == FInfo->CodeCat())
        return;
    // A new article needs bit 1 of the rights, an existing one bit 2, and bit 8 refuses in either
    // case. Rights of 3 allow both, 11 (1 + 2 + 8) allow neither.
    const int besoin = FInfo->IsNewDoc() ? 1 : 2;
    const TAccessCompe droit = GetAccessCompe(TCT_ARTICLE, ACatId);
    if (!(droit.Attrib & besoin) || (droit.Attrib & 8)) {
        Prompts::ShowError(QStringLiteral("Vous n'avez pas l'autorisation d'utiliser cette catégorie"));
        // The picker already shows the refused category, so the previous one is put back, or the
        // field cleared when there was none. The guard keeps this from coming back as a new
        // choice.
        AvecDataChg([this] {
            if (FInfo->CodeCat().IsEmpty())
                FCatArticles->Clear();
            else
                FCatArticles->SetKeyFieldValue(GUIDToString(FInfo->CodeCat()));
        });
        return;
    }
    {
        const TDataChgGuard g(CompteurDataChg());
        // The category id has to be in the parameters before LireCategorie(true), which reads the
        // defaults of that id instead of the article's stored category.
        Info()->SetCodeCatId(ACatId);
        LireCategorie(true);
        PasserEnEdition();
        SetModifiedByUser(true);
        TFicheArticleInfoParams *i = Info();
        auto set = [this](const char *AChamp) { return FArticles->FieldByName(QLatin1String(AChamp)); };
        set("codecat_id")->SetAsGuid(ACatId);
        set("TYPEX")->SetAsInteger(i->TypeX().value_or(0));
        set("codesouscat_id")->Clear();
        // Only a row being inserted takes the rates and account of the new category; an existing
        // article keeps its own.
        if (FArticles->State() == dsInsert) {
            set("TVAACHAT")->SetAsFloat(i->tvaachat);
            set("TVAVENTE")->SetAsFloat(i->tvavente);
            set("codetvaachat_id")->SetAsGuid(i->Codetvaachat_id);
            set("codetvavente_id")->SetAsGuid(i->Codetvavente_id);
            set("CPNUMERO")->SetAsString(i->cpnumero);
        }
        // A previewed code follows the new category's format, whereas a code typed by the user is
        // left alone.
        if (FAutoCodearticle) {
            set("CODEARTICLE")->SetAsString(ProchainCodeArticle(false));
            FDerniereSaisieCode = FCodearticle->text();
        }
        Setreadonly(false);
    }
    // Reloads the lists that depend on the category and the visibility for its type. The dataset
    // is still open, so the edits just made to the row are kept.
    Actualiser(FInfo->Id());
}

// ---------------------------------------------------------------------------------------------
// Saving

bool TFrKvFicheArticle::SauverFiche() {
    // Editors still open (grid cells, stock cards, bound fields) hand their values over.
    if (QWidget *w = QApplication::focusWidget(); w && isAncestorOf(w))
        w->clearFocus();
    // Taken before the base saves, which may reset the modified flag. It makes prices, stocks and
    // accounts be written even if the article row itself had nothing to save.
    const bool existantModifie = ModifiedByUser() && !FInfo->Id().IsEmpty();
    // The designation is tested only while the row is being written to; a card merely viewed is
    // not blocked by it.
    if (!isEmpty() && (FArticles->State() == dsEdit || FArticles->State() == dsInsert)) {
        if (FArticles->FieldByName(QStringLiteral("DESIGNATION"))->AsString().trimmed().isEmpty()) {
            // Callers tell a failure by this flag, because a return value of false also means that
            // nothing had to be saved.
            FInfo->flgError = true;
            Prompts::ShowError(QStringLiteral("La désignation ne peut être nulle, corriger S.V.P"));
            return false;
        }
    }
    try {
        // Draws the final code just before the row is written, so a card that is abandoned uses up
        // no number. The flag is then lowered, and a save repeated after a later failure keeps the
        // code already drawn.
        if (FAutoCodearticle && !isEmpty()) {
            const TDataChgGuard g(CompteurDataChg());
            PasserEnEdition();
            FArticles->FieldByName(QStringLiteral("CODEARTICLE"))->SetAsString(ProchainCodeArticle(true));
            FAutoCodearticle = false;
            FDerniereSaisieCode = FCodearticle->text();
        }
    } catch (const std::exception &e) {
        FInfo->flgError = true;
        ShowError(e, QStringLiteral("TFrKvFicheArticle.SauverFiche"));
        return false;
    }
    // Read before the base call, while the dataset still stands on the row being saved; it is the
    // id a new article takes afterwards.
    const TGUID idLigne =
        FArticles->Active() ? FArticles->FieldByName(QStringLiteral("id"))->AsGuid() : TGUID();
    const bool modifieAvant = ModifiedByUser();
    const bool ecrit = TFrBaseFiche::SauverFiche();
    // A failed article row stops everything here, since prices and stocks refer to it.
    if (FInfo->flgError)
        return false;
    if (existantModifie || ecrit) {
        try {
            // After the first save of a new article the parameters take over the row's id. This
            // has to precede the three writes below, which use FInfo->Id(). Reopening then
            // replaces the inserted row with what the database holds.
            if (FInfo->Id() != idLigne && !idLigne.IsEmpty()) {
                FInfo->SetId(idLigne);
                AvecDataChg([this] {
                    FArticles->Close();
                    FArticles->ParamByName(QStringLiteral("id"))->SetAsGuid(FInfo->Id());
                    FArticles->Open();
                });
            }
            bool stocksEcrits = false;
            {
                // Prices, stocks and accounts are committed together, so a failure in one does not
                // leave the other two changed alone. The article row was handled before this
                // transaction and is not part of it.
                TKvPgTransaction tr(*GetFactDatabase());
                SauverTarifs();
                stocksEcrits = SauverStocksInitiaux();
                SauverComptesDetail();
                tr.Commit();
            }
            // Lowered after the commit only; if a write fails, the flag is still up and the next
            // save sends the accounts again.
            FComptesDetailModifies = false;
            // Reloading the grid shows the prices as stored. The stock rows went through
            // addstockinit rather than ApplyUpdates, so their cached changes are dropped first;
            // otherwise they would still look unsaved and block later reloads.
            AvecDataChg([&] {
                ActualiserTarifs();
                if (stocksEcrits) {
                    FStocks->CancelUpdates();
                    ChargerStocks();
                }
            });
        } catch (const std::exception &e) {
            FInfo->flgError = true;
            // Raised again because the base may already have cleared it, although part of the card
            // is still unsaved.
            SetModifiedByUser(true);
            ShowError(e, QStringLiteral("TFrKvFicheArticle.SauverFiche"));
            return false;
        }
    }
    (void)modifieAvant;
    bool mediaEcrit = false;
    try {
        const TDataChgGuard g(CompteurDataChg());
        // Without an article id there is nothing the picture could be attached to, so a pending
        // media row is abandoned.
        if (FInfo->Id().IsEmpty()) {
            if (FMedia->Active())
                FMedia->Cancel();
        } else if (FMedia->Active() &&
                   (FMedia->State() == dsEdit || FMedia->State() == dsInsert || FMedia->ChangeCount() > 0)) {
            // A null image and one of zero bytes both count as no picture.
            const bool vide = FMedia->FieldByName(QStringLiteral("IMAGE"))->IsNull() ||
                              FMedia->FieldByName(QStringLiteral("IMAGE"))->AsBytes().isEmpty();
            const bool ficheVide =
                FMedia->FieldByName(QStringLiteral("FICHETECHNIQUE"))->AsString().trimmed().isEmpty();
            // With neither picture nor sheet no media row is kept. An edited row is cancelled and
            // deleted, a row being inserted is just cancelled since it was not stored, and an
            // existing row in browse state is deleted.
            if (vide && ficheVide) {
                if (FMedia->State() == dsEdit) {
                    FMedia->Cancel();
                    FMedia->Delete();
                } else if (FMedia->State() == dsInsert) {
                    FMedia->Cancel();
                } else if (!FMedia->IsEmpty()) {
                    FMedia->Delete();
                }
            } else {
                // The row must be in a writing state to receive article_id. For a new article it
                // was appended before the id was known, hence the assignment at save time.
                if (FMedia->State() != dsEdit && FMedia->State() != dsInsert)
                    FMedia->Edit();
                FMedia->FieldByName(QStringLiteral("article_id"))->SetAsGuid(FInfo->Id());
            }
            // Posts the pending edit into the cache first; ChangeCount would otherwise miss it and
            // the picture would not be written.
            FMedia->CheckBrowseMode();
            if (FMedia->ChangeCount() > 0) {
                FMedia->ApplyUpdates();
                mediaEcrit = true;
            }
        }
    } catch (const std::exception &e) {
        // The article, its prices and its stocks are already stored when this fails; flgError
        // tells the caller that the card as a whole is not.
        FInfo->flgError = true;
        ShowError(e, QStringLiteral("TFrKvFicheArticle.SauverFiche"));
        return false;
    }
    // True when something was written, or when an existing article had been marked as modified.
    return existantModifie || ecrit || mediaEcrit;
}

// Saves the current article and turns the same card into an empty one. The order matters: the id
// is emptied before the datasets are reopened and refilled, since those steps read it.
void TFrKvFicheArticle::AjoutArticle() {
    if (!FInfo->CanAdd())
        return;
    // Reset first, so that the error of an earlier attempt is not mistaken for a failure of this
    // save. The return value is not used, because false can also mean there was nothing to save.
    FInfo->flgError = false;
    SauverFiche();
    if (FInfo->flgError)
        return;
    FInfo->SetId(TGUID());
    Setreadonly(false);
    const TDataChgGuard g(CompteurDataChg());
    FMedia->Close();
    // A null parameter matches no row, which leaves the dataset open and empty for the Append.
    FMedia->ParamByName(QStringLiteral("article_id"))->SetNull();
    FMedia->Open();
    FMedia->Append();
    FArticles->Close();
    FArticles->ParamByName(QStringLiteral("id"))->SetNull();
    FArticles->Open();
    // Runs articlesAfterInsert, which takes rates, type and code format from the parameters; the
    // new article therefore starts in the category of the previous one.
    FArticles->Append();
    Info()->FdatePrix = -1;
    RemplirDatesPrix();
    ActualiserTarifs();
    // Has to be closed by hand: ChargerStocks keeps rows already loaded when the article has no
    // id, and the previous article's stock would remain on screen.
    FStocks->Close();
    FStockView->Recharger();
    ChargerStocks();
    ChargerComptesDetail(TGUID());
    RemplirSousCategories();
    AppliquerNature();
    // Aligns the remembered text with the new preview, then clears the modified flag raised by the
    // filling.
    FDerniereSaisieCode = FCodearticle->text();
    SetModifiedByUser(false);
}

// Hides the stock items tagged as purchase values. The fields stay in the dataset, so the save
// still sends them unchanged. A new article, having no id, is left as it is.
void TFrKvFicheArticle::MasquerAchat() {
    if (FInfo->Id().IsEmpty())
        return;
    for (int i = 0; i < FStockView->DataController()->ColumnCount(); ++i)
        if (TGridColumn *c = FStockView->DataController()->Column(i); c->Tag() == 1)
            c->SetVisible(false);
    FStockView->Recharger();
}

// Looks the list window up by class name at run time, so this unit does not depend on it. When it
// is not registered the user gets a message instead.
void TFrKvFicheArticle::artFourButClick() {
    TFormeItem *item = Formes().ActionByClassName(QStringLiteral("TFoKvListeArtFour"));
    if (!item) {
        Prompts::ShowInformation(
            TexteFonctionnaliteEnMigration(QStringLiteral("Liste articles fournisseurs")));
        return;
    }
    // The links of this article, grouped by article.
    const TGUID article = FInfo->Id();
    // The article id is captured by value, as the parameters may be filled after this method has
    // gone on. The supplier is left empty, so the article is the only key passed.
    item->execute(
        [article](TCustomInfoParams &p) {
            p.SetChamp(QStringLiteral("codeart"), QVariant::fromValue(article));
            p.SetChamp(QStringLiteral("codecli"), QVariant::fromValue(TGUID::Empty()));
            p.SetChamp(QStringLiteral("typeaff"), 0);
        },
        {}, false);
}

// ---------------------------------------------------------------------------------------------
// Barcodes

void TFrKvFicheArticle::ScanCodeBarresGetCodeBarresEvent(int, const QString &ACode) {
    // The call comes from the scanner, so errors end in the sink. The code is looked up before the
    // read-only test, which means a scan on a read-only card is still searched for.
    try {
        QString code = ACode;
        TSearchCodeBarre recherche(code);
        recherche.CheckCodeBarresExist();
        if (Getreadonly())
            return;
        PasserEnEdition();
        // Index of the barcode editor that has the focus, or -1 when the scan arrived while the
        // user was elsewhere on the card.
        int focus = -1;
        std::array<QString, 4> codes;
        for (int i = 0; i < 4; ++i) {
            if (FCodesBarres[size_t(i)]->hasFocus())
                focus = i;
            codes[size_t(i)] = FArticles->FieldByName(QLatin1String(ChampsCodeBarre[i]))->AsString();
        }
        // Brings up the tab holding the barcode editors; an editor on a hidden tab could not take
        // the focus given to it below.
        if (focus < 0)
            FOnglets->SetItemIndex(FTabAutre->Index());
        // Chooses the slot from the focused editor, the four stored codes and the scanned one. A
        // negative answer means there is no slot to fill, and the scan is dropped.
        const int cible = EmplacementCodeBarre(focus, codes, code);
        if (cible < 0)
            return;
        FCodesBarres[size_t(cible)]->setFocus();
        // The question names the quantity the slot stands for and the editor is focused
        // beforehand, so the user sees where the code will go. A refusal leaves the fields
        // unchanged.
        if (Prompts::Confirm(QString::fromUtf8(TextesCodeBarre[cible]), pbYesNo) != TPromptResult::Yes)
            return;
        // Moving the focus and showing the dialog let other handlers run since the first call, so
        // the writing state is ensured once more.
        PasserEnEdition();
        FArticles->FieldByName(QLatin1String(ChampsCodeBarre[cible]))->SetAsString(code);
        SetModifiedByUser(true);
    } catch (const std::exception &e) {
        ErrorSink::Traiter(&e);
    }
}

// ---------------------------------------------------------------------------------------------
// Suggestions

void TFrKvFicheArticle::DemanderSuggestions(QWidget *AEdit) {
    // Keeps one request at a time: a pending message is removed before the new one is posted.
    // Several quick keystrokes thus end in one query, run for the editor typed in last.
    FEditSuggestion = AEdit;
    Messenger()->RemovePending(WM_SUGGESTIONS);
    Messenger()->Post(WM_SUGGESTIONS);
}

QCompleter *TFrKvFicheArticle::Suggestions(QWidget *AEdit) const {
    return FSuggestions.value(AEdit);
}

// Runs the postponed suggestion query and passes other messages to the base. A failing query is
// logged and does not interrupt the typing.
bool TFrKvFicheArticle::TraiterMessage(int AMsg, qintptr AWParam, qintptr ALParam) {
    if (AMsg != WM_SUGGESTIONS)
        return TFrBaseFiche::TraiterMessage(AMsg, AWParam, ALParam);
    if (!flgDataChg() && FEditSuggestion)
        JournaliserEchec(QStringLiteral("TFrKvFicheArticle.WMSuggestions"),
                         [this] { RemplirSuggestions(FEditSuggestion); });
    return true;
}

// Queries the values containing the typed text and gives them to that editor's completer. Selected
// text is left out because it may be a completion rather than input: with "vis inox" shown and "
// inox" selected, the search is for "vis".
void TFrKvFicheArticle::RemplirSuggestions(QWidget *AEdit) {
    auto *edit = static_cast<QLineEdit *>(AEdit);
    QString texte = edit->text();
    if (edit->hasSelectedText())
        texte.remove(edit->selectionStart(), edit->selectedText().size());
    auto q = TKvPgSql::CreateRead(FsqlMruChange, true);
    const QString motif = QLatin1Char('%') + texte + QLatin1Char('%');
    // Set by position because the first parameter is called des in one query and par in others.
    q->Params().GetItemByIndex(0)->SetAsString(motif);
    // In the query for FRubrique the first parameter is the category, so the value set above
    // landed in the wrong place. It is replaced here by the category id or null, and the pattern
    // is set by name.
    if (TKvPgParam *cat = q->Params().FindParam(QStringLiteral("catarticle"))) {
        if (FInfo->CodeCat().IsEmpty())
            cat->SetNull();
        else
            cat->SetAsGuid(FInfo->CodeCat());
        q->Params().FindParam(QStringLiteral("par"))->SetAsString(motif);
    }
    QStringList lignes;
    for (q->Execute(); !q->Eof(); q->Next())
        lignes << q->AsString(0);
    // Replacing the list in the completer's existing model keeps the completer attached to its
    // editor.
    if (QCompleter *c = FSuggestions.value(AEdit))
        static_cast<QStringListModel *>(c->model())->setStringList(lignes);
}

// ---------------------------------------------------------------------------------------------
// Detailed accounts

void TFrKvFicheArticle::ChargerComptesDetail(const TGUID &AArticle) {
    // Emptying and filling the editors would raise the modified flag through their handlers; the
    // guard prevents that. Clearing comes first, so an article without an account row does not
    // show the previous one's accounts.
    const TDataChgGuard g(CompteurDataChg());
    for (Tkv7PopupEditComptable *e : FComptes)
        e->SetEditValue(QString());
    FComptesDetailModifies = false;
    if (AArticle.IsEmpty())
        return;
    auto q = TKvPgSql::CreateRead(
        QStringLiteral("SELECT COALESCE(cp_stock, ''), COALESCE(cp_achat, ''), COALESCE(cp_vente, ''), "
                       "COALESCE(cp_variation, ''), COALESCE(cp_consommation, '') FROM article_compta WHERE "
                       "article_id = :article_id"),
        true);
    q->ParamByName(QStringLiteral("article_id"))->SetAsGuid(AArticle);
    q->Execute();
    // Column i of the select goes to editor i, in the order fixed by CreerGroupeComptesDetail.
    if (!q->Eof())
        for (int i = 0; i < 5; ++i)
            FComptes[size_t(i)]->SetEditValue(q->AsString(i));
}

// Writes the five accounts as one row, inserted or updated on the article id. Nothing is written
// if none was edited. An emptied editor is stored as null, so clearing an account removes it.
void TFrKvFicheArticle::SauverComptesDetail() {
    if (FInfo->Id().IsEmpty() || !FComptesDetailModifies)
        return;
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral(
            "INSERT INTO article_compta (article_id, cp_stock, cp_achat, cp_vente, cp_variation, "
            "cp_consommation) VALUES (:article_id, :cp_stock, :cp_achat, :cp_vente, :cp_variation, "
            ":cp_consommation) ON CONFLICT (article_id) DO UPDATE SET cp_stock = EXCLUDED.cp_stock, "
            "cp_achat = EXCLUDED.cp_achat, cp_vente = EXCLUDED.cp_vente, cp_variation = "
            "EXCLUDED.cp_variation, cp_consommation = EXCLUDED.cp_consommation, datemodif = "
            "CURRENT_TIMESTAMP"),
        true);
    q->ParamByName(QStringLiteral("article_id"))->SetAsGuid(FInfo->Id());
    // Parameter names in editor order; a name moved here would store an account under another
    // heading.
    const char *const noms[] = {"cp_stock", "cp_achat", "cp_vente", "cp_variation", "cp_consommation"};
    for (int i = 0; i < 5; ++i) {
        const QString t = FComptes[size_t(i)]->Text().trimmed();
        TKvPgParam *p = q->ParamByName(QLatin1String(noms[i]));
        if (t.isEmpty())
            p->SetNull();
        else
            p->SetAsString(t);
    }
    q->Execute();
}

// ---------------------------------------------------------------------------------------------
// Initial stock

bool TFrKvFicheArticle::OngletStockVisible() const {
    return FTabStock->Visible();
}

// Refreshes the column positions of the stock dataset after it is opened. While the dataset is
// closed each position is -1.
void TFrKvFicheArticle::IndexerColonnesStock() {
    auto idx = [this](const char *AChamp) {
        return FStocks->Active() ? FStocks->IndexByName(QLatin1String(AChamp)) : -1;
    };
    FIdx.CatStock = idx("CATSTOCK");
    FIdx.CodeMark = idx("CODEMARK");
    FIdx.CodeLot = idx("CODELOT");
    FIdx.StockInit = idx("STOCKINIT");
    FIdx.CumpInit = idx("CUMPINIT");
    FIdx.ValeurInit = idx("VALEURINIT");
    FIdx.PuAchatInit = idx("PUACHATINIT");
    FIdx.CuAchatInit = idx("CUACHATINIT");
    FIdx.PuaDeviseInit = idx("PUADEVISEINIT");
    FIdx.StockSecurite = idx("STOCKSECURITE");
    FIdx.Inventaire = idx("INVENTAIRE");
    FIdx.Cump = idx("CUMP");
    FIdx.PuAchat = idx("PUACHAT");
    FIdx.CuAchat = idx("CUACHAT");
    FIdx.Etat = idx("ETAT");
}

// Reads the stock rows if the type has a stock tab. For an article without an id, rows already
// loaded are kept, since they may hold figures typed before the first save. A null article still
// gives one row of zeros per stock category, because the query starts from the categories.
void TFrKvFicheArticle::ChargerStocks() {
    if (!OngletStockVisible())
        return;
    if (FInfo->Id().IsEmpty() && FStocks->Active() && FStocks->RecordCount() > 0)
        return;
    const TDataChgGuard g(CompteurDataChg());
    FStocks->Close();
    if (FInfo->Id().IsEmpty())
        FStocks->ParamByName(QStringLiteral("codeart"))->SetNull();
    else
        FStocks->ParamByName(QStringLiteral("codeart"))->SetAsGuid(FInfo->Id());
    FStocks->Open();
    IndexerColonnesStock();
    FStockView->Recharger();
    // Applied again after each load, so the cards follow the card's current read-only state.
    FStockView->SetReadOnly(Getreadonly());
}

// A row still being edited is not yet in the change count, hence the second test.
bool TFrKvFicheArticle::StocksModifies() const {
    if (!FStocks->Active())
        return false;
    return FStocks->ChangeCount() > 0 || FStocks->State() == dsEdit;
}

// Completes a stock row after one of its figures was edited. Quantity, average cost and value
// depend on one another, so the field that was typed decides how the others are recomputed.
void TFrKvFicheArticle::StockModifie(TGridColumn *AColumn, int ARecord) {
    const TDataChgGuard g(CompteurDataChg());
    // FieldByName works on the current row, so the edited card is made the focused one before a
    // field is touched.
    FStockView->SetFocusedRecordIndex(ARecord);
    auto f = [this](const char *AChamp) { return FStocks->FieldByName(QLatin1String(AChamp)); };
    if (FStocks->State() != dsEdit)
        FStocks->Edit();
    // Marks the row as changed; SauverStocksInitiaux skips rows whose ETAT is 0. This precedes the
    // early return below, so edits to the safety stock or the inventory are saved as well.
    if (f("ETAT")->AsInteger() == 0)
        f("ETAT")->SetAsInteger(1);
    const QString champ = AColumn->FieldName().toUpper();
    TChampStockInitial quoi;
    if (champ == QLatin1String("STOCKINIT"))
        quoi = TChampStockInitial::Stock;
    else if (champ == QLatin1String("CUMPINIT"))
        quoi = TChampStockInitial::Cump;
    else if (champ == QLatin1String("VALEURINIT"))
        quoi = TChampStockInitial::Valeur;
    else
        return;
    // The figures are passed as quantity, average cost and value, adjusted in place and written
    // back together, so the row does not keep a mixture of old and new.
    TStockInitial l{f("STOCKINIT")->AsFloat(), f("CUMPINIT")->AsFloat(), f("VALEURINIT")->AsFloat()};
    AppliquerSaisieStockInitial(quoi, l);
    // Empty figures become 0.
    f("STOCKINIT")->SetAsFloat(l.Stock);
    f("CUMPINIT")->SetAsFloat(l.Cump);
    f("VALEURINIT")->SetAsFloat(l.Valeur);
}

// Sends each changed row to addstockinit and answers whether one was sent, which tells SauverFiche
// to reload the cards. It needs the article's id, so it runs after a new article has taken over
// its own.
bool TFrKvFicheArticle::SauverStocksInitiaux() {
    if (!OngletStockVisible() || FInfo->Id().IsEmpty() || !FStocks->Active())
        return false;
    IndexerColonnesStock();
    // Posts a row still being edited; its last figures would otherwise not be part of the scan.
    FStocks->CheckBrowseMode();
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral(
            "SELECT addstockinit(public.get_current_period_id(), :catstock, :codeart, :codemark, :lot, "
            ":stockinit, :valeurinit, :puachat, :cuachat, :puadevise, :stocksecurite, :inventaire)"),
        true);
    bool ecrit = false;
    FStocks->ScanRecords([&] {
        auto f = [this](const char *AChamp) { return FStocks->FieldByName(QLatin1String(AChamp)); };
        if (f("ETAT")->AsInteger() == 0)
            return;
        // Rows without a brand or lot pass null, matching SqlStocks, which turns the all-zero id
        // into null.
        auto guid = [&](const char *AParam, const char *AChamp) {
            const TGUID g = VarVersGuid(f(AChamp)->Value());
            if (g.IsEmpty())
                q->ParamByName(QLatin1String(AParam))->SetNull();
            else
                q->ParamByName(QLatin1String(AParam))->SetAsGuid(g);
        };
        q->ParamByName(QStringLiteral("catstock"))->SetAsGuid(f("CATSTOCK")->AsGuid());
        q->ParamByName(QStringLiteral("codeart"))->SetAsGuid(FInfo->Id());
        guid("codemark", "CODEMARK");
        guid("lot", "CODELOT");
        // CUMPINIT is not sent: the stock query computes it as value divided by quantity, so those
        // two are enough to restore it.
        const std::pair<const char *, const char *> nombres[] = {
            {"stockinit", "STOCKINIT"},  {"valeurinit", "VALEURINIT"},   {"puachat", "PUACHATINIT"},
            {"cuachat", "CUACHATINIT"},  {"puadevise", "PUADEVISEINIT"}, {"stocksecurite", "STOCKSECURITE"},
            {"inventaire", "INVENTAIRE"}};
        for (const auto &[p, c] : nombres)
            q->ParamByName(QLatin1String(p))->SetAsDouble(Nb(f(c)->Value()));
        q->Execute();
        ecrit = true;
    });
    return ecrit;
}

// ---------------------------------------------------------------------------------------------
// Prices

bool TFrKvFicheArticle::TarifsVisibles() const {
    // The price group is hidden for types without sale prices, and filling and saving the grid
    // both depend on this test.
    return LayoutBase()->FindGroup(QStringLiteral("grpPrix"))->Visible();
}

// Fills the date list and FDateTarifs in step: index 0 is "Actuel", stored as -1, and the
// article's price dates follow, newest first. Dates up to ten days ahead are included and at most
// 50 are read. An article without an id gets "Actuel" alone.
void TFrKvFicheArticle::RemplirDatesPrix() {
    const TDataChgGuard g(CompteurDataChg());
    FDatePrix->BeginUpdate();
    FDatePrix->ClearItems();
    FDateTarifs.clear();
    FDatePrix->AddItem(QStringLiteral("Actuel"));
    FDateTarifs.push_back(-1);
    if (!FInfo->Id().IsEmpty()) {
        auto q = TKvPgSql::CreateRead(
            QStringLiteral(
                "select distinct lp.DATEPRIX from listprix lp where lp.codeart_id = :codeart and "
                "lp.DATEPRIX < current_timestamp + interval '10 days' order by lp.DATEPRIX desc limit 50"),
            true);
        q->ParamByName(QStringLiteral("codeart"))->SetAsGuid(FInfo->Id());
        for (q->Execute(); !q->Eof(); q->Next()) {
            const TDateTime d = q->AsDateTime(0);
            // The time of day is not shown, so two price sets of one day look alike in the list;
            // the index into FDateTarifs still tells them apart.
            FDatePrix->AddItem(DateTime::ToQDateTime(d).toString(QStringLiteral("dd/MM/yyyy")));
            FDateTarifs.push_back(d);
        }
    }
    FDatePrix->SetItemIndex(0);
    FDatePrix->EndUpdate();
    // The selection was put on "Actuel" under the guard, so the change handler did not run and the
    // parameter is reset here.
    Info()->FdatePrix = -1;
}

void TFrKvFicheArticle::ActualiserTarifs() {
    if (!TarifsVisibles())
        return;
    const TDataChgGuard g(CompteurDataChg());
    // The fill gets its parameters from the callback given in CreateFrame, so the article id and
    // FdatePrix have to be up to date beforehand.
    FViewTarif->FillGrid();
}

// Walks through the cells until it finds an edited one. Actualiser uses the answer to avoid
// overwriting input, ChoisirDatePrix to save it first.
bool TFrKvFicheArticle::TarifsModifies() const {
    TGridDataController *dc = FViewTarif->DataController();
    for (int r = 0; r < dc->RecordCount(); ++r)
        for (int c = 0; c < dc->ColumnCount(); ++c)
            if (FViewTarif->IsValueEdited(r, dc->Column(c)))
                return true;
    return false;
}

// Recomputes the tax-included price of each row from its price before tax, for instance 100 at 19
// % gives 119. The update block groups the changes into one refresh.
void TFrKvFicheArticle::RecalculerPrixTTC(double ATva) {
    const TDataChgGuard g(CompteurDataChg());
    TGridDataController *dc = FViewTarif->DataController();
    TGridColumn *ht = FViewTarif->FindColumn(QStringLiteral("ViewTarifPRIXHT"));
    TGridColumn *ttc = FViewTarif->FindColumn(QStringLiteral("ViewTarifPUTTC"));
    dc->BeginUpdate();
    for (int r = 0; r < dc->RecordCount(); ++r)
        dc->SetValue(r, ttc->Index(), PrixTtcDeHt(Nb(dc->Value(r, ht->Index())), ATva));
    dc->EndUpdate();
}

// Keeps the two prices of a row consistent: whichever was typed is the source and the other is
// derived at the article's sales rate. The guard stops the derived write from triggering the
// reverse calculation, which would alter the typed value.
void TFrKvFicheArticle::TarifModifie(TGridColumn *AColumn, int ARecord) {
    const TDataChgGuard g(CompteurDataChg());
    TGridDataController *dc = FViewTarif->DataController();
    const double tva =
        FArticles->Active() ? FArticles->FieldByName(QStringLiteral("TVAVENTE"))->AsFloat() : 0;
    const int ht = FViewTarif->FindColumn(QStringLiteral("ViewTarifPRIXHT"))->Index();
    const int ttc = FViewTarif->FindColumn(QStringLiteral("ViewTarifPUTTC"))->Index();
    const QString nom = AColumn->Name();
    dc->BeginUpdate();
    if (nom == QLatin1String("ViewTarifPRIXHT"))
        dc->SetValue(ARecord, ttc, PrixTtcDeHt(Nb(dc->Value(ARecord, ht)), tva));
    else if (nom == QLatin1String("ViewTarifPUTTC"))
        dc->SetValue(ARecord, ht, PrixHtDeTtc(Nb(dc->Value(ARecord, ttc)), tva));
    dc->EndUpdate();
    // A new margin or mode recomputes both prices from a cost. CalculerPrixLigne works on the
    // focused record, hence the focus is moved to the edited one first.
    if (nom == QLatin1String("ViewTarifMARGEBENEF") || nom == QLatin1String("ViewTarifMODECALCUL")) {
        FViewTarif->SetFocusedRecordIndex(ARecord);
        CalculerPrixLigne();
    }
}

// Computes the prices of the focused row from a stock cost, the row's margin and the sales rate.
// When CalculerPrix declines, the prices typed by hand remain.
void TFrKvFicheArticle::CalculerPrixLigne() {
    const int r = FViewTarif->FocusedRecordIndex();
    if (r < 0)
        return;
    TGridDataController *dc = FViewTarif->DataController();
    const int mode = ModeCalculDeTexte(
        dc->Value(r, FViewTarif->FindColumn(QStringLiteral("ViewTarifMODECALCUL"))->Index()).toString());
    // The costs are collected in dataset order, so the index of the focused stock card designates
    // its own entry. Without a stock tab or loaded rows the list is empty and the focus stays at
    // -1.
    std::vector<TCoutsStock> couts;
    int focus = -1;
    if (FStocks->Active() && OngletStockVisible()) {
        focus = FStockView->FocusedRecordIndex();
        const int n = FStocks->RecordCount();
        for (int i = 0; i < n; ++i)
            FStocks->ReadRow(i, [&] {
                couts.push_back({FStocks->FieldByName(QStringLiteral("CUMP"))->AsFloat(),
                                 FStocks->FieldByName(QStringLiteral("PUACHAT"))->AsFloat(),
                                 FStocks->FieldByName(QStringLiteral("CUACHAT"))->AsFloat()});
            });
    }
    // The mode selects which cost to use, and the focused card tells which stock row to prefer.
    const double base = CoutDeBase(mode, focus, couts);
    const double marge =
        Nb(dc->Value(r, FViewTarif->FindColumn(QStringLiteral("ViewTarifMARGEBENEF"))->Index()));
    const double tva =
        FArticles->Active() ? FArticles->FieldByName(QStringLiteral("TVAVENTE"))->AsFloat() : 0;
    double ht = 0, ttc = 0;
    if (!CalculerPrix(base, marge, tva, ht, ttc))
        return;
    // Taken just before writing, so the two new prices are not handled as user edits by
    // TarifModifie.
    const TDataChgGuard g(CompteurDataChg());
    dc->BeginUpdate();
    dc->SetValue(r, FViewTarif->FindColumn(QStringLiteral("ViewTarifPRIXHT"))->Index(), ht);
    dc->SetValue(r, FViewTarif->FindColumn(QStringLiteral("ViewTarifPUTTC"))->Index(), ttc);
    dc->EndUpdate();
}

// Writes every row of the grid, changed or not, so the categories share one complete price set.
// For "Actuel" the date comes from CURRENT_TIMESTAMP, which PostgreSQL keeps constant within a
// transaction; called inside SauverFiche's transaction, all rows get the same date. With a chosen
// date the conflict clause updates the existing prices.
void TFrKvFicheArticle::SauverTarifs() {
    if (!TarifsVisibles() || FInfo->Id().IsEmpty())
        return;
    // A set written for "Actuel" is dated to the millisecond, the precision at which the price
    // date selector hands a date back, so that a date chosen there designates these rows.
    auto q = TKvPgSql::CreateWrite(
        QStringLiteral(
            "INSERT INTO LISTPRIX (id, iduser_id, codecat_id, codeart_id, DATEPRIX, PRIX, MARGEBENEF, "
            "MODECALCUL, COMMISTAUX) VALUES (uuidv7(), :iduser_id, :codecat_id, :codeart_id, "
            "COALESCE(:dateprix, date_trunc('milliseconds', CURRENT_TIMESTAMP)), :prix, :margebenef, "
            ":modecalcul, :commistaux) ON CONFLICT (codecat_id, codeart_id, dateprix) DO UPDATE SET PRIX = "
            "EXCLUDED.PRIX, MARGEBENEF = EXCLUDED.MARGEBENEF, MODECALCUL = EXCLUDED.MODECALCUL, "
            "COMMISTAUX = EXCLUDED.COMMISTAUX, DATEMODIF = CURRENT_TIMESTAMP"),
        true);
    // The row records who wrote it.
    const TGUID user = UtilisateurCourant();
    TGridDataController *dc = FViewTarif->DataController();
    // Reads a cell through the column's name, so moving columns in the grid does not mix up the
    // values.
    auto valeur = [&](int r, const char *ACol) {
        return dc->Value(r,
                         FViewTarif->FindColumn(QStringLiteral("ViewTarif") + QLatin1String(ACol))->Index());
    };
    for (int r = 0; r < dc->RecordCount(); ++r) {
        if (user.IsEmpty())
            q->ParamByName(QStringLiteral("iduser_id"))->SetNull();
        else
            q->ParamByName(QStringLiteral("iduser_id"))->SetAsGuid(user);
        q->ParamByName(QStringLiteral("codecat_id"))->SetAsGuid(VarVersGuid(valeur(r, "CODECAT")));
        q->ParamByName(QStringLiteral("codeart_id"))->SetAsGuid(FInfo->Id());
        // The same rule as for loading: the prices are stored under the date they were shown for,
        // and null lets the statement supply the current time.
        if (Info()->FdatePrix > 0)
            q->ParamByName(QStringLiteral("dateprix"))->SetAsDateTimeTZ(Info()->FdatePrix);
        else
            q->ParamByName(QStringLiteral("dateprix"))->SetNull();
        q->ParamByName(QStringLiteral("prix"))->SetAsDouble(Nb(valeur(r, "PRIXHT")));
        q->ParamByName(QStringLiteral("margebenef"))->SetAsDouble(Nb(valeur(r, "MARGEBENEF")));
        // Turns the displayed text of the mode back into the number stored in LISTPRIX.
        q->ParamByName(QStringLiteral("modecalcul"))
            ->SetAsInteger(ModeCalculDeTexte(valeur(r, "MODECALCUL").toString()));
        q->ParamByName(QStringLiteral("commistaux"))->SetAsDouble(Nb(valeur(r, "COMMISTAUX")));
        q->Execute();
    }
}

// Changes the date whose prices are shown. Pending edits are saved first, while FdatePrix still
// holds the old date, otherwise they would be stored under the new one or lost in the refill.
void TFrKvFicheArticle::ChoisirDatePrix(int AIndex) {
    if (flgDataChg())
        return;
    if (TarifsModifies()) {
        FInfo->flgError = false;
        SauverFiche();
        if (FInfo->flgError) {
            // The combo already shows the new date, so after a failed save it is put back to the
            // one still in use. The guard keeps this from starting another change.
            AvecDataChg([this] {
                for (size_t i = 0; i < FDateTarifs.size(); ++i)
                    if (FDateTarifs[i] == Info()->FdatePrix)
                        FDatePrix->SetItemIndex(int(i));
            });
            return;
        }
    }
    // An index outside the list, including -1 for no selection, falls back to "Actuel".
    Info()->FdatePrix = AIndex >= 0 && AIndex < int(FDateTarifs.size()) ? FDateTarifs[size_t(AIndex)] : -1;
    ActualiserTarifs();
}

bool TFrKvFicheArticle::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // The view and its inner viewport are treated as one object, whichever of them receives the
    // event.
    const bool grille = AWatched == FViewTarif || AWatched == FViewTarif->Table()->viewport();
    if (grille && AEvent->type() == QEvent::Wheel) {
        // The wheel moves the focus one row, as the arrow keys do.
        const int r = FViewTarif->FocusedRecordIndex();
        // A negative delta, the wheel turned towards the user, goes one row down. The result is
        // clamped: on the last of 5 rows, index 4 stays 4, and with no focused row (-1) a turn
        // down goes to 0.
        const int pas = static_cast<QWheelEvent *>(AEvent)->angleDelta().y() < 0 ? 1 : -1;
        const int n = FViewTarif->DataController()->RecordCount();
        if (n > 0)
            FViewTarif->SetFocusedRecordIndex(std::clamp(r + pas, 0, n - 1));
        // Consumes the event, so the grid does not scroll in addition to moving its focus.
        return true;
    }
    // The window's shortcuts are off while the sheet or the grid is being typed in.
    if ((AWatched == FFicheTechnique || grille) && AEvent->type() == QEvent::FocusIn)
        DesactiverRaccourcis();
    else if ((AWatched == FFicheTechnique || grille) && AEvent->type() == QEvent::FocusOut)
        ActiverRaccourcis();
    // Focus events are passed on: the filter just switches the shortcuts, and the editor still
    // needs the event for its own handling.
    return TFrBaseFiche::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------------------------
// Window

TFoTaFicheArticle::TFoTaFicheArticle(QWidget *AOwner) : TFoBase(AOwner) {
    setWindowTitle(QStringLiteral("Fiche article"));
    resize(900, 640);
    TLayoutGroup *boutons = GrpRoot()->AddGroup(QStringLiteral("grpBoutons"));
    boutons->SetDirection(ldHorizontal);
    boutons->SetShowBorder(false);
    boutons->SetShowCaption(false);
    boutons->SetAlignHorz(ahRight);
    // Built without a parent; adding the button to a layout item places it in the window.
    FbtAjouter = new QPushButton(QStringLiteral("Ajouter"));
    FbtAjouter->setObjectName(QStringLiteral("btAjouter"));
    FbtAjouter->setToolTip(QStringLiteral("Ajouter un nouvel article"));
    FbtSupprimer = new QPushButton(QStringLiteral("Supprimer"));
    FbtSupprimer->setObjectName(QStringLiteral("btSupprimer"));
    FbtSupprimer->setToolTip(QStringLiteral("supprimer cette article"));
    boutons->AddItem(QStringLiteral("itmAjouter"), FbtAjouter)->SetShowCaption(false);
    boutons->AddItem(QStringLiteral("itmSupprimer"), FbtSupprimer)->SetShowCaption(false);
    // The buttons sit beside "Valider".
    GrpRoot()->MoveTo(ItmValider(), boutons);
    // The frame's save and refill run inside this click, and an exception must not travel through
    // Qt's signal call.
    connect(FbtAjouter, &QPushButton::clicked, this, [this] {
        try {
            btAjouterClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
    connect(FbtSupprimer, &QPushButton::clicked, this, [this] {
        try {
            btSupprimerClick();
        } catch (const std::exception &e) {
            ErrorSink::Traiter(&e);
        }
    });
}

TFrBaseFicheClass TFoTaFicheArticle::GetFrameClass(const TCustomInfoParams *) {
    return FrameClassOf<TFrKvFicheArticle>();
}

// Sets the buttons from the rights once the frame exists: bit 1 allows adding, bit 4 deleting, and
// deleting also requires that the card is not read-only. The focus then goes to the designation.
void TFoTaFicheArticle::FormShow() {
    TFoBase::FormShow();
    TFrBaseFiche *f = GetFrame();
    if (!f)
        return;
    FbtAjouter->setEnabled(f->InfoParams()->Autorisation().Attrib & 1);
    FbtSupprimer->setEnabled(!f->readonly() && (f->InfoParams()->Autorisation().Attrib & 4));
    if (auto *a = dynamic_cast<TFrKvFicheArticle *>(f))
        a->Designation()->setFocus();
}

// Reuses the open window: the frame saves the current article and clears itself for the next one.
void TFoTaFicheArticle::btAjouterClick() {
    if (auto *f = dynamic_cast<TFrKvFicheArticle *>(GetFrame()))
        f->AjoutArticle();
}

// Does nothing further if the deletion was refused or failed. Otherwise the window closes with a
// cancel result, since no article remains to be handed back.
void TFoTaFicheArticle::btSupprimerClick() {
    TFrBaseFiche *f = GetFrame();
    if (!f || !f->SupprimerFiche())
        return;
    // Set before the window is closed, while the frame pointer is still valid.
    f->FCloseForm = true;
    SetModalResult(mrCancel);
    // For a window style other than fsNormal, setting the modal result is followed by an explicit
    // close.
    if (FormStyle() != fsNormal)
        close();
}

// ---------------------------------------------------------------------------------------------
// Entry procedures and registration

bool FicheArticleEdit(const TGUID &AId, const TGUID &ACatId) {
    // An empty id is rejected because the frame would take it as a request for a new article.
    if (AId.IsEmpty())
        throw Exception(QStringLiteral("FicheArticleEdit: Id article invalide (GUID vide)"));
    TGUID cat = ACatId;
    // Looks the category up when the caller does not know it, so that it is in the parameters
    // before the window opens. An id that is not found leaves it empty.
    if (cat.IsEmpty()) {
        auto q = TKvPgSql::CreateRead(QStringLiteral("select codecat_id from article where id = :id"), true);
        q->ParamByName(QStringLiteral("id"))->SetAsGuid(AId);
        q->Execute();
        if (!q->Eof())
            cat = q->AsUuid(0);
    }
    // Noted before the window opens, so the article counts as recent even if the user cancels.
    NoterElementRecent(anArticle, AId);
    bool ok = false;
    Formes().execute(
        FormeClasseOf<TFoTaFicheArticle>(),
        [&](TCustomInfoParams &p) {
            p.SetId(AId);
            if (auto *a = dynamic_cast<TFicheArticleInfoParams *>(&p))
                a->SetCodeCatId(cat);
        },
        [&](TCustomInfoParams &) { ok = true; });
    return ok;
}

bool FicheArticleEdit(const TGUID &AId) {
    return FicheArticleEdit(AId, TGUID());
}

// Opens the card with an empty id, which makes the frame insert a row in the given category. The
// result is the id held by the parameters at validation, set by SauverFiche, and stays empty if
// the card is not validated.
TGUID FicheArticleNew(const TGUID &ACatId) {
    TGUID id;
    Formes().execute(
        FormeClasseOf<TFoTaFicheArticle>(),
        [&](TCustomInfoParams &p) {
            p.SetId(TGUID());
            if (auto *a = dynamic_cast<TFicheArticleInfoParams *>(&p))
                a->SetCodeCatId(ACatId);
        },
        [&](TCustomInfoParams &p) { id = p.Id(); });
    return id;
}

namespace {
// Set up during static initialisation: registers the window under its identifier and fills the
// command hooks, through which other units can open the card without including this one.
const TInscription gInscription([] {
    InscrireFenetre("{4A20F636-E099-40C9-8624-FEB46D5FFF22}", FormeClasseOf<TFoTaFicheArticle>(),
                    InfoParamsClassOf<TFicheArticleInfoParams>(), true);
    ServicesCommandes().FicheArticleNouveau = FicheArticleNew;
    // Wrapped in a lambda because the function is overloaded and returns a result this hook does
    // not pass on.
    ServicesCommandes().FicheArticleEdit = [](const TGUID &AId) { FicheArticleEdit(AId); };
});
} // namespace
