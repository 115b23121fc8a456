// Stand-ins until the text room is built: the text and menu words the other rooms read, and
// the face conversion table, which the page snapshot keeps until the face escapes use it.
#include "text/text_services.h"
#include "text/text_snapshot.h"

int32_t gConfigTextCode = 0;
FaceConvTable gFaceConv{};
