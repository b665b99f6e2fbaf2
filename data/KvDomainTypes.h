#pragma once
// Domain enumerations shared by the framework, the document engine and the article lists.

#include <cstdint>

// The kind of change made to a document's header that its lines must follow (the article
// document editor's update step takes one). The ordinals are stable: 0 to 11.
enum TChangeVertical : uint8_t {
    MCV_NONE,
    MCV_DATEFACT,
    MCV_SUIVCOMMANDE,
    MCV_TARIF,
    MCV_CATREMISE,
    MCV_DEPOT,
    MCV_MAGASIN,
    MCV_CATSTOCK,
    MCV_CODECLI,
    MCV_MODEREGLEMENT,
    MCV_TOUT,
    MVC_LOT
};
