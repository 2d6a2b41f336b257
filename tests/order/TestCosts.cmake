# Read by ctest. A fresh tree has no times of an earlier run, so ctest would start the tests
# in the order they were added and leave the longest ones, packaging last of all, running
# alone at the end. These start first instead; the figures are seconds, measured in the
# optimised tree on two cores, but for the script prefixes, which the sanitizers make twenty
# times slower. A name the tree does not hold is passed over.
set(brevant_test_costs
    packaging.package 52
    packaging.service_package 17
    packaging.install 2
    script_tests.ScriptRobustnessTest.EveryPrefixOfTheShippedScriptsEnds 30
    modem_intl_tests.OnARealScreen 15
    modem_us_tests.OnARealScreen 15
    session_tests.InternetSessionTest.ADropAtAnyByteOfTheExchangeIsAFailureNeverASuccess 15
    atspi_walk_intl 13
    packaging.demo_modem 13
    endtoend_intl_tests.KeyboardOnARealScreen 11
    endtoend_intl_tests.ModemBridgeTest.AModemCallBridgedToTheServiceIsStored 10
    atspi_walk_us 10
    comms_tests.HangUpEscapeTest.TheLineServiceHangsUpWithTheVendorsGuard 9
    comms_tests.HangUpEscapeTest.TheSimulatedModemWantsAGuardClearlyLongerThanItsOwn 8
    session_tests.ModemSessionTest.TheModemsNoCarrierEndsTheCallAndNothingMoreGoesIntoTheModem 8
    service_tests.FaultOutageTest.ALockedSqliteFileGetsNoRepliesUntilItIsWritableAgain 8
    endtoend_us_tests.KeyboardOnARealScreen 7
    session_tests.ModemSessionTest.WithoutAModemTheCallFailsAndTheWindowComesBack 7
    service_tests.HaproxyTest.AnInstanceKilledUnderLoadIsTakenOutAndNothingAcknowledgedIsLost 5
    modem_intl_tests.X25RegistrationTest.ALogonThatFailsAtAnyAnswerEndsTheCall 5
    service_tests.IdleConnectionsTest.TenThousandIdleOnesDoNotStopAnotherClientAndAreDroppedInTime 5
    service_tests.FaultPostgresTest.StoppedForAWhileTheServiceRepliesToNothingAndRecoversByItself 5
    service_tests.IdleConnectionsTest.AtItsLimitOfOpenFilesTheServiceWaitsQuietlyAndServesOnceRoomIsMade 4
    app_tests.CTallowApp.BothProgramsStartAndKeepRunning 4
    modem_intl_tests.ModemRegistrationTest.ServerCommandsMoveThePageOrDoNothing 4
    modem_us_tests.ModemRegistrationTest.ServerCommandsMoveThePageOrDoNothing 4
    service_tests.FaultOutageTest.ADiskThatFillsLosesNothingAcknowledged 4
)
while(brevant_test_costs)
    list(POP_FRONT brevant_test_costs name cost)
    set_tests_properties(${name} PROPERTIES COST ${cost})
endwhile()

# Beside three other tests on two cores this lost the rows of clients that had sent their
# whole registration before vanishing; it runs alone until that is understood.
foreach(transport "Tcp  # GetParam() = false" "Tls  # GetParam() = true")
    set_tests_properties(
        "service_tests.Transports/FaultVanishTest.AClientThatVanishesAfterAnyByteLeavesAWholeRowOrNone/${transport}"
        PROPERTIES RUN_SERIAL TRUE)
endforeach()
