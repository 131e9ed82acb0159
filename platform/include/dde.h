/* Dynamic data exchange between tasks of the desktop: the WM_DDE_ messages
 * and the records their global memory blocks hold. Programs include this
 * beside windows.h.
 *
 * A client starts a conversation by sending WM_DDE_INITIATE to
 * HWND_BROADCAST (every top-level window of the desktop) with its window in
 * wParam and MAKELONG(application atom, topic atom) in lParam; each server
 * that serves the pair answers WM_DDE_ACK by SendMessage with the same
 * packing. Every later message is posted, wParam the sender's window, and
 * lParam packed as MAKELONG of two 16-bit words:
 *   WM_DDE_ACK        (status word as DDEACK, item atom), after EXECUTE
 *                     (status word, command block);
 *   WM_DDE_ADVISE     (DDEADVISE block, item atom);
 *   WM_DDE_UNADVISE   (format, item atom);
 *   WM_DDE_DATA       (DDEDATA block, item atom);
 *   WM_DDE_REQUEST    (format, item atom);
 *   WM_DDE_POKE       (DDEPOKE block, item atom);
 *   WM_DDE_EXECUTE    (0, command block: a GMEM_DDESHARE block holding the
 *                     command text, ended by a zero);
 *   WM_DDE_TERMINATE  0.
 * Atoms are global atoms; blocks are global memory handles. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WM_DDE_FIRST 0x03E0
#define WM_DDE_INITIATE (WM_DDE_FIRST)
#define WM_DDE_TERMINATE (WM_DDE_FIRST + 1)
#define WM_DDE_ADVISE (WM_DDE_FIRST + 2)
#define WM_DDE_UNADVISE (WM_DDE_FIRST + 3)
#define WM_DDE_ACK (WM_DDE_FIRST + 4)
#define WM_DDE_DATA (WM_DDE_FIRST + 5)
#define WM_DDE_REQUEST (WM_DDE_FIRST + 6)
#define WM_DDE_POKE (WM_DDE_FIRST + 7)
#define WM_DDE_EXECUTE (WM_DDE_FIRST + 8)
#define WM_DDE_LAST (WM_DDE_FIRST + 8)

/* The status word of WM_DDE_ACK, lowest bits first. */
typedef struct tagDDEACK {
  WORD bAppReturnCode : 8; /* the server's own result */
  WORD reserved : 6;
  WORD fBusy : 1;          /* the server was busy and did nothing */
  WORD fAck : 1;           /* the server accepted the message */
} DDEACK;

/* The block of WM_DDE_ADVISE. */
typedef struct tagDDEADVISE {
  WORD reserved : 14;
  WORD fDeferUpd : 1; /* send WM_DDE_DATA with no data, the client asks */
  WORD fAckReq : 1;   /* the client acknowledges each WM_DDE_DATA */
  short cfFormat;     /* clipboard format of the data */
} DDEADVISE;

/* The block of WM_DDE_DATA: the header, then the data. */
typedef struct tagDDEDATA {
  WORD unused : 12;
  WORD fResponse : 1; /* the answer to a WM_DDE_REQUEST */
  WORD fRelease : 1;  /* the receiver frees the block */
  WORD reserved : 1;
  WORD fAckReq : 1;   /* the receiver answers WM_DDE_ACK */
  short cfFormat;
  BYTE Value[1];
} DDEDATA;

/* The block of WM_DDE_POKE: the header, then the data. */
typedef struct tagDDEPOKE {
  WORD unused : 13;
  WORD fRelease : 1; /* the receiver frees the block */
  WORD fReserved : 2;
  short cfFormat;
  BYTE Value[1];
} DDEPOKE;

#ifdef __cplusplus
}
#endif
