#include "CierreSenal.h"

namespace velorina {

// A Windows program without a console gets no signals: a stop request
// (taskkill), the session ending or the taskbar's "Cerrar ventana" arrive as
// WM_CLOSE, which Qt already turns into the frame's own close.
void CierraConSenal(QWidget&) {}

}  // namespace velorina
