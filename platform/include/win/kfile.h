/* Files, OpenFile, temporary files, directories and the DOS services. */
#pragma once
