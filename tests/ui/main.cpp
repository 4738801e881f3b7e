#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Components, fonts and images need JUCE's GUI set up; no window is opened, so no display
    // is needed.
    const juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
