// [unit->SW-002]
TEST(brake, full_pressure_within_50_ms) { expect_latency(brake_command, 50); }
