// [unit->SW-001]
TEST(pedal, reads_every_10_ms) { expect_period(pedal_position, 10); }
