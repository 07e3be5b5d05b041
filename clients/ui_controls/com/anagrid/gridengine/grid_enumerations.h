// The grid's enumerations as its control exports them: window flags, event mask, options,
// resize side effects, select and focus modes, invalidate actions, cell notifications,
// format codes, picture and button flags, draw options and column format options. One set
// for the engine, its window and the control's contract.
#pragma once

#include "com/types.h"

enum QGGridWindowFlags : LONG {
    qgwf_3DFrame = 1,
    qgwf_RaisedFrame = 2,
    qgwf_TrackScroll = 4,
    qgwf_DragChangeRowHeight = 16,
    qgwf_DragChangeColWidth = 32,
    qgwf_NoHoriScrollBars = 256,
    qgwf_NoVertScrollBars = 512,
    qgwf_NoHoriSplitHandle = 1024,
    qgwf_NoVertSplitHandle = 2048,
    qgwf_HandleArrowKeys = 4096,
    qgwf_Default = 49,
};
enum QGWindowsEventMask : LONG { qgwem_None = 0, qgwem_MouseEvents = 1, qgwem_KeyEvents = 2 };
enum QGOptions : LONG { qgo_DefaultDeferred = 1 };
enum QGResizeSideEffect : LONG {
    qgse_SetNone = 0,
    qgse_SetNewNull = 1,
    qgse_SetNewDeferred = 2,
    qgse_SetAllNull = 3,
    qgse_SetAllDeferred = 4,
};
enum QGSelectMode : LONG {
    qgsm_None = 0,
    qgsm_Cell = 1,
    qgsm_Row = 2,
    qgsm_Column = 3,
    qgsm_DblClkCell = 17,
    qgsm_DblClkRow = 18,
    qgsm_DblClkColumn = 19,
    qgsm_MultiCell = 257,
    qgsm_MultiRow = 258,
    qgsm_MultiColumn = 259,
    qgsm_SingleClkMask = 15,
    qgsm_DblClkMask = 240,
    qgsm_MultiMask = 3840,
};
enum QGFocusMode : LONG { qgfm_None = 0, qgfm_SingleClick = 1, qgfm_DoubleClick = 2 };
enum QGInvalidateAction : LONG {
    qgia_RedrawOnly = 0,
    qgia_SetNull = 1,
    qgia_SetDeferred = 2,
    qgia_SetDeferredNoRedraw = 3,
};
enum QGCellNotification : LONG {
    qgcn_None = 0,
    qgcn_LButtonDown = 1,
    qgcn_RButtonDown = 2,
    qgcn_LButtonDblClk = 3,
    qgcn_RButtonDblClk = 4,
    qgcn_BtnLButtonDown = 5,
    qgcn_BtnRButtonDown = 6,
    qgcn_BtnLClick = 7,
    qgcn_BtnRClick = 8,
};
// Format codes: horizontal alignment in the low nibble, vertical in the next, the frame
// in bits 8 and 9 (0: flat with grid lines).
enum QGFormatCode : LONG {
    qgfc_DefaultAlign = 0,
    qgfc_HLeftAlign = 1,
    qgfc_HCenterAlign = 2,
    qgfc_HRightAlign = 3,
    qgfc_VTopAlign = 0,
    qgfc_VCenterAlign = 16,
    qgfc_VBottomAlign = 32,
    qgfc_3DSunkenFrame = 512,
    qgfc_3DRaisedFrame = 768,
    qgfc_mask_Align = 255,
    qgfc_mask_HAlign = 15,
    qgfc_mask_VAlign = 240,
    qgfc_mask_3DFrame = 768,
};
// Where a picture sits in its cell; with an Adjust flag the picture's width (height) is
// taken from the cell's room, else the picture overlays whatever follows.
enum QGPictureFlags : LONG {
    qgpf_AdjustWidth = 256,
    qgpf_AdjustHeight = 512,
    qgpf_AlignTop = 0,
    qgpf_AlignVCenter = 16,
    qgpf_AlignBottom = 32,
    qgpf_AlignLeft = 0,
    qgpf_AlignHCenter = 1,
    qgpf_AlignRight = 2,
};
enum QGButtonFlags : LONG { qgbf_AlignLeft = 0, qgbf_AlignRight = 1 };
enum QGDrawValueOptions : LONG { qgdvo_Normal = 0, qgdvo_Selected = 1, qgdvo_Focused = 2 };
enum QGColumnFormatOptions : LONG {
    qgcfo_Default = 0,
    qgcfo_DateTime = 1,
    qgcfo_DateOnly = 2,
    qgcfo_TimeOnly = 3,
    qgcfo_Boolean = 4,
    qgcfo_Currency = 5,
    qgcfo_Percentage = 6,
};
