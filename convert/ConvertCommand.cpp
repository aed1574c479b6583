/*
 * Runs one conversion in three steps. LoadInput measures the file and reads it into InputBuffer,
 * and BuildImage turns that into ImageBuffer. ConvertFile then checks that "<base name>.bin" is
 * not the input and saves the image under that name. The two buffers are shared state: BuildImage
 * reads the InputBuffer that LoadInput filled, so the calls must come in that order.
 */
#include "convert/ConvertCommand.h"

#include <cstdlib>

#include "toolkit/Application.h"
#include "toolkit/Dialogs.h"
#include "convert/FileAccess.h"
#include "convert/Messages.h"
#include "convert/VbfImage.h"

vbf::LargeArray InputBuffer;
vbf::LargeArray ImageBuffer;

bool LoadInput(const AnsiString& path, uint32_t& inputLength) {
    inputLength = 0;
    GetFileLength(path, inputLength);
    // GetFileLength has already shown a message for every case that leaves zero, an empty file
    // included.
    if (inputLength == 0) {
        return false;
    }
    // The last run's arrays go first, so two runs never hold memory at once.
    ImageBuffer.reset();
    InputBuffer.reset();
    InputBuffer = vbf::NewLargeArray(inputLength);
    return LoadFile(path, InputBuffer.get(), inputLength) == 0;
}

bool BuildImage(uint32_t inputLength, uint32_t& imageSize) {
    imageSize = inputLength + kImageHeadroom;
    // Not initialised: capacity that no block touches costs no memory.
    ImageBuffer = vbf::NewLargeArray(imageSize);
    return VbfToImage(InputBuffer.get(), inputLength, ImageBuffer.get(), imageSize) == 0;
}

bool ConvertFile(const AnsiString& path, uint32_t& imageSize) {
    uint32_t inputLength = 0;
    if (!LoadInput(path, inputLength) || !BuildImage(inputLength, imageSize)) {
        return false;
    }
    const AnsiString baseName = MakeBaseName(path);
    return CheckOutputIsNotInput(path, baseName + ".bin") == 0 &&
           SaveFile(baseName, "bin", ImageBuffer.get(), imageSize, Messages::kErrorWriteFile) == 0;
}

void ConvertCommand(TOpenDialog& openDialog) {
    Application->MessageBox(Messages::kOpenFilePrompt, Messages::kCaptionMessage, 0);
    openDialog.Execute();
    const AnsiString path = openDialog.FileName;
    uint32_t imageSize = 0;
    if (!ConvertFile(path, imageSize)) {
        std::exit(0);
    }
    Application->MessageBox(Messages::kConvertedOk, Messages::kCaptionMessageRu, 0);
}
