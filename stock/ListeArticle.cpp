#include "stock/ListeArticle.h"

#include "platform/Exception.h"

#include <QtCore/QLocale>

namespace {

TGUID GuidTexte(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return TGUID::Empty();
    if (v.metaType() == QMetaType::fromType<TGUID>())
        return v.value<TGUID>();
    QString t = v.toString().trimmed();
    if (!t.startsWith(QLatin1Char('{')))
        t = QLatin1Char('{') + t + QLatin1Char('}');
    TGUID g;
    return TryTextToGuid(t, g) ? g : TGUID::Empty();
}

TOptionalInt EntierOpt(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameters

TListeArticleInfoParams::TListeArticleInfoParams(IInfoParamsFrame *aFrame)
    : TBasekvSqlGridInfoParams(aFrame) {
    FCompoType = TCT_ARTICLE;
    FindexAccList = TSTRL_LIST;
}

void TListeArticleInfoParams::assign(const TCustomInfoParams &info) {
    TBasekvSqlGridInfoParams::assign(info);
    if (const auto *p = dynamic_cast<const TListeArticleInfoParams *>(&info)) {
        Setmag(p->mag());
        flgCarton = p->flgCarton;
        SetCatStock(p->CatStock());
        catprix = p->catprix;
        dateprix = p->dateprix;
        codecli = p->codecli;
        codefour = p->codefour;
        Actif = p->Actif;
        codemark = p->codemark;
        codearticle = p->codearticle;
        ref = p->ref;
        des = p->des;
        SetCodeArts(p->CodeArts());
        expand = p->expand;
        Listmags = p->Listmags;
        flgNoStock = p->flgNoStock;
    }
}

bool TListeArticleInfoParams::Compare(const TCustomInfoParams &info) const {
    return TypeOper() == info.TypeOper();
}

void TListeArticleInfoParams::SetChamp(const QString &ANom, const QVariant &AValeur) {
    const QString nom = ANom.toLower();
    TGUID TListeArticleInfoParams::*guid = nullptr;
    if (nom == QLatin1String("catprix"))
        guid = &TListeArticleInfoParams::catprix;
    else if (nom == QLatin1String("codecli"))
        guid = &TListeArticleInfoParams::codecli;
    else if (nom == QLatin1String("codefour"))
        guid = &TListeArticleInfoParams::codefour;
    else if (nom == QLatin1String("codemark"))
        guid = &TListeArticleInfoParams::codemark;
    if (guid) {
        this->*guid = GuidTexte(AValeur);
        return;
    }
    TOptionalInt TListeArticleInfoParams::*entier = nullptr;
    if (nom == QLatin1String("flgcarton"))
        entier = &TListeArticleInfoParams::flgCarton;
    else if (nom == QLatin1String("expand"))
        entier = &TListeArticleInfoParams::expand;
    else if (nom == QLatin1String("actif"))
        entier = &TListeArticleInfoParams::Actif;
    if (entier) {
        this->*entier = EntierOpt(AValeur);
        return;
    }
    QString TListeArticleInfoParams::*texte = nullptr;
    if (nom == QLatin1String("codearticle"))
        texte = &TListeArticleInfoParams::codearticle;
    else if (nom == QLatin1String("ref"))
        texte = &TListeArticleInfoParams::ref;
    else if (nom == QLatin1String("des"))
        texte = &TListeArticleInfoParams::des;
    if (texte) {
        this->*texte = AValeur.toString();
        return;
    }
    if (nom == QLatin1String("listmags")) {
        Listmags = AValeur.toBool();
        return;
    }
    if (nom == QLatin1String("flgnostock")) {
        flgNoStock = AValeur.toBool();
        return;
    }
    if (nom == QLatin1String("dateprix")) {
        dateprix = AValeur.toDouble();
        return;
    }
    if (nom == QLatin1String("codearts")) {
        SetCodeArts(AValeur.value<TInfoArticleList>());
        return;
    }
    TBasekvSqlGridInfoParams::SetChamp(ANom, AValeur);
}

IKvPgJsonParamsPtr ParametreListeArticle(const TListeArticleInfoParams &p) {
    const int actif = p.Actif.value_or(0);
    IKvPgJsonParamsPtr j = TKvPgJsonParams::New();
    j->Add(QStringLiteral("codeperiode"), kjtGuid, p.CodePeriode())
        .Add(QStringLiteral("typeoper"), kjtInteger, int32_t(p.ParamTypeOper()))
        .Add(QStringLiteral("mag"), kjtGuid, p.mag())
        .Add(QStringLiteral("catart"), kjtGuid, p.CodeCat())
        .Add(QStringLiteral("depot"), kjtGuid, p.ArtDepot())
        .Add(QStringLiteral("catstock"), kjtGuid, p.CatStock())
        .Add(QStringLiteral("catprix"), kjtGuid, p.catprix)
        .Add(QStringLiteral("datefin"), kjtDateTime, double(p.DateFin))
        .Add(QStringLiteral("datepris"), kjtDateTime, double(p.dateprix))
        .Add(QStringLiteral("codefour"), kjtGuid, p.codefour)
        .Add(QStringLiteral("carton"), kjtInteger, int32_t(p.flgCarton.value_or(0)))
        .Add(QStringLiteral("search"), p.des.trimmed())
        .Add(QStringLiteral("actif"), actif == 1   ? "O"
                                      : actif == 2 ? "N"
                                                   : "A")
        .Add(QStringLiteral("stock"), kjtBoolean, !p.flgNoStock)
        .Add(QStringLiteral("listmag"), kjtBoolean, p.Listmags);
    return j;
}

QString NomChampMagasin(const QString &ANom) {
    const QString haut = QLocale().toUpper(ANom);
    QString r;
    for (const QChar c : haut) {
        if (r.size() >= 32)
            break;
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_')
            r += c;
    }
    return r;
}

QStringList NomsChampsMagasins(const QStringList &ANoms) {
    QStringList r;
    for (const QString &nom : ANoms) {
        QString base = NomChampMagasin(nom);
        if (base.isEmpty())
            base = QStringLiteral("MAG");
        QString champ = base;
        for (int n = 2; r.contains(champ, Qt::CaseInsensitive); ++n)
            champ = base + QLatin1Char('_') + QString::number(n);
        r << champ;
    }
    return r;
}
